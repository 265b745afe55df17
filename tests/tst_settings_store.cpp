// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void userStoreLivesUnderXdgConfigHome();
    void firstRunGivesDefaultsAndCreatesNothing();
    void positionFromText_data();
    void positionFromText();
    void badTopLeavesLeftAlone();
    void positionsWrittenLocaleIndependent();
    void colorsStoredAsDecimalText();
    void unusableColorFallsBackToDefault_data();
    void unusableColorFallsBackToDefault();
    void readSeesWhatAnotherInstanceWrote();
    void textValuesKeepLineBreaks();
    void unparsableFileKeepsReadableKeysAndIsCopiedAside();
    void binaryJunkGivesDefaults();
    void unwritableFolderChangesNothing();
    void megabyteValueIsJustUnusable();

private:
    QTemporaryDir m_home;
    QString m_path;
};

void TestSettingsStore::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Before any QSettings exists: Qt reads the variable once per process.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toLocal8Bit());
}

void TestSettingsStore::init()
{
    m_path = m_home.filePath(u"%1/Kestrum.conf"_s.arg(QTest::currentTestFunction()));
}

void TestSettingsStore::userStoreLivesUnderXdgConfigHome()
{
    QCOMPARE(SettingsStore::userFilePath(), m_home.filePath(u"config/Kestrum/Kestrum.conf"_s));
}

void TestSettingsStore::firstRunGivesDefaultsAndCreatesNothing()
{
    const SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 4410.0f), 4410);
    QCOMPARE(store.position(Setting::left, 777.5f), 778); // a default with a half rounds to even
    QCOMPARE(store.position(Setting::left, 776.5f), 776);
    QCOMPARE(store.read(Setting::top, u"none"_s), u"none"_s);
    const OutcomeColors colors = store.outcomeColors();
    QCOMPARE(colors.surplus, 0);
    QCOMPARE(colors.deficit, 16576);
    QCOMPARE(colors.zero, 16711680);
    QCOMPARE(store.color(Setting::deficitColor), 16576);
    QVERIFY2(!QFile::exists(m_path), "reading must not create the store");
}

void TestSettingsStore::positionFromText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("position");

    QTest::newRow("integer") << u"4410"_s << 4410;
    QTest::newRow("negative, left of the primary screen") << u"-1200"_s << -1200;
    QTest::newRow("half to even, down") << u"2.5"_s << 2;
    QTest::newRow("half to even, up") << u"3.5"_s << 4;
    QTest::newRow("negative half") << u"-2.5"_s << -2;
    QTest::newRow("fraction") << u"10.6"_s << 11;
    QTest::newRow("largest") << u"32767"_s << 32767;
    QTest::newRow("smallest") << u"-32768"_s << -32768;
    QTest::newRow("half below smallest rounds into range") << u"-32768.5"_s << -32768;
    QTest::newRow("half above largest rounds out of range") << u"32767.5"_s << 0;
    QTest::newRow("beyond 16 bits") << u"40000"_s << 0;
    QTest::newRow("exponent") << u"1e3"_s << 1000;
    QTest::newRow("surrounding blanks") << u" 120 "_s << 120;
    QTest::newRow("plus sign") << u"+15"_s << 15;
    QTest::newRow("empty") << u""_s << 0;
    QTest::newRow("words") << u"abc"_s << 0;
    QTest::newRow("trailing junk") << u"12px"_s << 0;
    QTest::newRow("decimal comma") << u"12,5"_s << 0;
    QTest::newRow("not a number") << u"nan"_s << 0;
    QTest::newRow("infinity") << u"inf"_s << 0;
    QTest::newRow("full-width digits") << u"１２"_s << 0;
}

void TestSettingsStore::positionFromText()
{
    QFETCH(QString, stored);
    SettingsStore store(m_path);
    store.write(Setting::top, stored);
    QTEST(int(store.position(Setting::top, 999.0f)), "position");
}

void TestSettingsStore::badTopLeavesLeftAlone()
{
    SettingsStore store(m_path);
    store.write(Setting::top, u"99999"_s);
    store.write(Setting::left, u"300"_s);
    QCOMPARE(store.position(Setting::top, 15.0f), 0);
    QCOMPARE(store.position(Setting::left, 15.0f), 300);
}

void TestSettingsStore::positionsWrittenLocaleIndependent()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SettingsStore store(m_path);
    store.setPosition(Setting::top, 4567.5f);
    store.setPosition(Setting::left, -30.0f);
    QLocale::setDefault(previous);
    QCOMPARE(store.read(Setting::top, {}), u"4567.5"_s);
    QCOMPARE(store.read(Setting::left, {}), u"-30"_s);
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nLf=-30\nTp=4567.5\n"));
}

void TestSettingsStore::colorsStoredAsDecimalText()
{
    SettingsStore store(m_path);
    store.setColor(Setting::deficitColor, 0x123456);
    QCOMPARE(store.read(u"AColor", {}), u"1193046"_s);
    QCOMPARE(store.color(Setting::deficitColor), 0x123456);
    QCOMPARE(store.outcomeColors().deficit, 0x123456);
    QCOMPARE(store.outcomeColors().surplus, 0); // the others still absent
    QCOMPARE(store.read(u"KColor", u"absent"_s), u"absent"_s);
}

void TestSettingsStore::unusableColorFallsBackToDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("color");
    QTest::newRow("words") << u"red"_s << 16576;
    QTest::newRow("negative") << u"-1"_s << 16576;
    QTest::newRow("top byte set") << u"16777216"_s << 16576;
    QTest::newRow("beyond 32 bits") << u"99999999999"_s << 16576;
    QTest::newRow("fraction") << u"255.5"_s << 16576;
    QTest::newRow("empty") << u""_s << 16576;
    QTest::newRow("blanks around a number") << u" 255 "_s << 255;
    QTest::newRow("white") << u"16777215"_s << 16777215;
}

void TestSettingsStore::unusableColorFallsBackToDefault()
{
    QFETCH(QString, stored);
    SettingsStore store(m_path);
    store.write(Setting::deficitColor.key, stored);
    QTEST(int(store.color(Setting::deficitColor)), "color");
    QTEST(int(store.outcomeColors().deficit), "color");
}

void TestSettingsStore::readSeesWhatAnotherInstanceWrote()
{
    SettingsStore mine(m_path);
    SettingsStore theirs(m_path);
    mine.setColor(Setting::surplusColor, 255);
    QCOMPARE(theirs.color(Setting::surplusColor), 255);
    // Another process rewriting the file behind our back.
    writeFile(m_path, "[Setting]\nKColor=65280\n");
    QCOMPARE(mine.outcomeColors().surplus, 65280);
}

void TestSettingsStore::textValuesKeepLineBreaks()
{
    SettingsStore store(m_path);
    const QString text = u"a\\nb\nc\r\\"_s;
    store.write(u"Note", text);
    store.write(Setting::top, u"15"_s);
    QCOMPARE(store.read(u"Note", {}), text);
    QCOMPARE(store.position(Setting::top, 0), 15);
}

void TestSettingsStore::unparsableFileKeepsReadableKeysAndIsCopiedAside()
{
    QDir().mkpath(QFileInfo(m_path).path());
    const QByteArray broken = "[Setting]\nTp=120\nthis line means nothing\n=5\nLf=240\n";
    writeFile(m_path, broken);

    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 0), 120);
    QCOMPARE(store.position(Setting::left, 0), 240);
    store.setColor(Setting::zeroColor, 7);
    store.setColor(Setting::zeroColor, 8);

    QCOMPARE(contentsOf(m_path + u".unreadable"_s), broken);
    QVERIFY2(!QFile::exists(m_path + u".unreadable-1"_s), "one copy per distinct content");
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nLf=240\nSColor=8\nTp=120\n"));
}

void TestSettingsStore::binaryJunkGivesDefaults()
{
    QDir().mkpath(QFileInfo(m_path).path());
    const QByteArray junk("\x7f"
                          "ELF\x02\x01\x00\xff\xfe[Setting\nTp\x00=1",
                          20);
    writeFile(m_path, junk);
    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 60.0f), 60);
    QCOMPARE(store.outcomeColors().zero, 16711680);
    store.setPosition(Setting::top, 90.0f);
    QCOMPARE(store.position(Setting::top, 0), 90);
    QCOMPARE(contentsOf(m_path + u".unreadable"_s), junk);
}

void TestSettingsStore::unwritableFolderChangesNothing()
{
    // A regular file where the folder should be: no user, root included, can create it.
    const QString blocker = m_home.filePath(u"blocker"_s);
    writeFile(blocker, "not a folder");
    SettingsStore store(blocker + u"/Kestrum/Kestrum.conf"_s);
    store.setColor(Setting::surplusColor, 255);
    store.setPosition(Setting::top, 30.0f);
    QCOMPARE(store.color(Setting::surplusColor), 0);
    QCOMPARE(store.position(Setting::top, 45.0f), 45);
    QCOMPARE(contentsOf(blocker), QByteArray("not a folder"));
}

void TestSettingsStore::megabyteValueIsJustUnusable()
{
    SettingsStore store(m_path);
    const QString huge(1 << 20, u'9');
    store.write(Setting::top, huge);
    store.write(Setting::surplusColor.key, huge);
    store.setPosition(Setting::left, 150.0f);
    QCOMPARE(store.read(Setting::top, {}).size(), huge.size());
    QCOMPARE(store.position(Setting::top, 15.0f), 0);
    QCOMPARE(store.color(Setting::surplusColor), 0);
    QCOMPARE(store.position(Setting::left, 0), 150);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
