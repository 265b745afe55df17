// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include "settings/regular_file.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened and an empty file both give an empty array. Comparing with
// non-empty bytes therefore also proves that the file exists, while an empty result would not tell
// the two cases apart.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rewrites the file in place, without a temporary or a rename, and the bytes are on their way to
// the file system before it returns because the QFile closes at the end of the scope. The folder
// must exist already, which init() sees to. A failed check here records the failure but returns
// from this helper alone, so the calling test runs on.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. initTestCase() runs once and init() before each test or row, giving it a
// folder of its own. The tests mostly put exact bytes on disk, act through one or more
// SettingsStore objects on the same path, then compare both the values read and the bytes left
// behind. QCOMPARE on whole files is deliberate: a lost comment or a moved line fails as surely as
// a wrong value.
class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void userStoreFollowsTheXdgRules_data();
    void userStoreFollowsTheXdgRules();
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
    void colorRewrittenWithinTheSameSecondIsSeen();
    void commentsBlankLinesAndOtherSectionsStay();
    void oddKeysAreReadAgain_data();
    void oddKeysAreReadAgain();
    void unreadableFileIsCopiedAsideOncePerContent();
    void keysBelowAnUnreadableHeaderAreNotOurs_data();
    void keysBelowAnUnreadableHeaderAreNotOurs();
    void lineBreaksStayAsFound_data();
    void lineBreaksStayAsFound();
    void byteOrderMarkOnlyAtTheStart_data();
    void byteOrderMarkOnlyAtTheStart();
    void duplicatesGoAtTheNextSave();
    void stampIsTrustedOnlyAWhileAfterAChange_data();
    void stampIsTrustedOnlyAWhileAfterAChange();
    void changeInPlaceIsSeenThoughTimesArePutBack_data();
    void changeInPlaceIsSeenThoughTimesArePutBack();
    void onlyOwnLeftoversAreRemoved_data();
    void onlyOwnLeftoversAreRemoved();
    void liveWritersTemporarySurvivesAStart();

private:
    // Shared by the whole run and deleted with its contents when the test object goes, so tests
    // need no clean-up of their own.
    QTemporaryDir m_home;
    // The settings file of the current test or row, set anew by init(). The file does not exist
    // yet when the test body starts.
    QString m_path;
};

void TestSettingsStore::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void TestSettingsStore::init()
{
    // Function name and row name become folder levels, so no row sees files left by another. A
    // test without rows has no data tag, which leaves two slashes in a row; cleanPath folds them
    // into one. A new row needs a name unique within its test, or it would start with the files of
    // its namesake.
    m_path = QDir::cleanPath(m_home.filePath(
        u"%1/%2/Kestrum.conf"_s.arg(QTest::currentTestFunction(), QTest::currentDataTag())));
    // The folder is made up front because writeFile() does not make one, and because one test
    // locks the folder before any store has written to it.
    QDir().mkpath(QFileInfo(m_path).path());
    // Qt Test forgets this pattern when a test function ends, hence the call in init() and not in
    // initTestCase(). A message announced with QTest::ignoreMessage() is exempt.
    QTest::failOnWarning(QRegularExpression(u"."_s)); // only the lines a test expects
}

// Sets or (for a null value) removes an environment variable for as long as it lives.
class ScopedVariable {
public:
    // The old state is taken in the initializer list, before the body changes the variable. The
    // name is kept as a bare pointer and must outlive the object, as a string literal does.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // Null and empty differ here: QByteArray() removes the variable, while QByteArray("") sets
        // it to an empty value. The rows "not set" and "empty is ignored" depend on that
        // difference.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // m_had keeps a variable that was set but empty apart from one that was not set, so the
        // environment comes back exactly as it was.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

void TestSettingsStore::userStoreFollowsTheXdgRules_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome"); // null: not set
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected"); // "<home>" for this test's folder, "<account>" for
                                           // the home folder of the account
    QTest::newRow("absolute") << QByteArray("/srv/cfg") << QByteArray("/home/x")
                              << u"/srv/cfg/Kestrum/Kestrum.conf"_s;
    QTest::newRow("trailing slash")
        << QByteArray("/srv/cfg/") << QByteArray("/home/x") << u"/srv/cfg/Kestrum/Kestrum.conf"_s;
    // "relcfg" is not an absolute path, so it counts as if it were not set and the path is built
    // from HOME instead. The same holds for the empty value in the next row.
    QTest::newRow("relative is ignored")
        << QByteArray("relcfg") << QByteArray("<home>") << u"<home>/.config/Kestrum/Kestrum.conf"_s;
    QTest::newRow("empty is ignored")
        << QByteArray("") << QByteArray("<home>") << u"<home>/.config/Kestrum/Kestrum.conf"_s;
    QTest::newRow("not set") << QByteArray() << QByteArray("<home>")
                             << u"<home>/.config/Kestrum/Kestrum.conf"_s;
    QTest::newRow("no HOME") << QByteArray() << QByteArray()
                             << u"<account>/.config/Kestrum/Kestrum.conf"_s;
    QTest::newRow("empty HOME") << QByteArray() << QByteArray("")
                                << u"<account>/.config/Kestrum/Kestrum.conf"_s;
    // Both variables are relative here, so both are passed over in turn and the account's own
    // folder is what remains.
    QTest::newRow("relative HOME") << QByteArray("rel") << QByteArray("somewhere")
                                   << u"<account>/.config/Kestrum/Kestrum.conf"_s;
}

void TestSettingsStore::userStoreFollowsTheXdgRules()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    const QByteArray here = QFile::encodeName(m_home.path());
    // Both variables stay changed until the test returns, even through a failing check, and are
    // then restored in reverse order.
    const ScopedVariable config("XDG_CONFIG_HOME", xdgConfigHome);
    const ScopedVariable homeVariable("HOME", home == "<home>" ? here : home);
    // The password database is asked, not the environment, so the answer does not depend on the
    // HOME that was just changed or removed.
    const passwd *account = ::getpwuid(::getuid());
    QVERIFY(account && account->pw_dir);
    expected.replace(u"<home>"_s, m_home.path());
    // The account's folder is cleaned because its entry may end in a slash, which would otherwise
    // double up in the expected path.
    expected.replace(u"<account>"_s, QDir::cleanPath(QFile::decodeName(account->pw_dir)));
    QCOMPARE(SettingsStore::userFilePath(), expected);
}

void TestSettingsStore::firstRunGivesDefaultsAndCreatesNothing()
{
    const SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 4410.0f), 4410);
    QCOMPARE(store.position(Setting::left, 777.5f), 778); // a default with a half rounds to even
    QCOMPARE(store.position(Setting::left, 776.5f), 776);
    // A key that is absent hands back the caller's second argument unchanged, here a text that is
    // not a number.
    QCOMPARE(store.read(Setting::top, u"none"_s), u"none"_s);
    const OutcomeColors colors = store.outcomeColors();
    QCOMPARE(colors.surplus, 0);
    QCOMPARE(colors.deficit, 16576);
    QCOMPARE(colors.zero, 16711680);
    // The single colour getter and outcomeColors() must agree on the default, so the same number
    // is asked for by both routes.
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
    // Together with the next row this shows that rounding comes before the range check. -32768.5
    // goes to the even neighbour -32768, which still fits; 32767.5 goes to the even neighbour
    // 32768, which is one too large and gives 0.
    QTest::newRow("half below smallest rounds into range") << u"-32768.5"_s << -32768;
    QTest::newRow("half above largest rounds out of range") << u"32767.5"_s << 0;
    QTest::newRow("beyond 16 bits") << u"40000"_s << 0;
    QTest::newRow("exponent") << u"1e3"_s << 1000;
    QTest::newRow("surrounding blanks") << u" 120 "_s << 120;
    QTest::newRow("plus sign") << u"+15"_s << 15;
    QTest::newRow("empty") << u""_s << 0;
    QTest::newRow("words") << u"abc"_s << 0;
    QTest::newRow("trailing junk") << u"12px"_s << 0;
    // A number is read with a point whatever the user's language, so "12,5" is not 12.5 but
    // unusable text.
    QTest::newRow("decimal comma") << u"12,5"_s << 0;
    QTest::newRow("not a number") << u"nan"_s << 0;
    QTest::newRow("infinity") << u"inf"_s << 0;
    // These are digits to Unicode but not to the number parser, so the text counts as words would.
    QTest::newRow("full-width digits") << u"１２"_s << 0;
}

void TestSettingsStore::positionFromText()
{
    QFETCH(QString, stored);
    SettingsStore store(m_path);
    store.write(Setting::top, stored);
    // The default of 999 appears in no row. A stored but unusable text therefore visibly gives 0,
    // whereas the default is for a key that is absent. The cast makes the type match the int
    // column, which QTEST needs.
    QTEST(int(store.position(Setting::top, 999.0f)), "position");
}

void TestSettingsStore::badTopLeavesLeftAlone()
{
    SettingsStore store(m_path);
    store.write(Setting::top, u"99999"_s);
    store.write(Setting::left, u"300"_s);
    // The two positions are judged separately: 99999 is out of range and gives 0, not the default
    // 15, while 300 beside it is still used.
    QCOMPARE(store.position(Setting::top, 15.0f), 0);
    QCOMPARE(store.position(Setting::left, 15.0f), 300);
}

void TestSettingsStore::positionsWrittenLocaleIndependent()
{
    const QLocale previous;
    // German writes a decimal comma. A store that formatted with the default locale would save
    // "4567,5", which positions read back as 0.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SettingsStore store(m_path);
    QVERIFY(store.setPosition(4567.5f, -30.0f));
    QLocale::setDefault(previous);
    QCOMPARE(store.read(Setting::top, {}), u"4567.5"_s);
    QCOMPARE(store.read(Setting::left, {}), u"-30"_s);
    // Tp is written ahead of Lf, and a whole number carries no decimals: -30.0f becomes "-30",
    // while 4567.5f keeps its half.
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nTp=4567.5\nLf=-30\n"));
}

void TestSettingsStore::colorsStoredAsDecimalText()
{
    SettingsStore store(m_path);
    store.setColor(Setting::deficitColor, 0x123456);
    // 0x123456 is 18 * 65536 + 52 * 256 + 86 = 1193046. The key is spelled out to pin the name
    // used in the file, which must stay the same for existing files to be read.
    QCOMPARE(store.read(u"AColor", {}), u"1193046"_s);
    QCOMPARE(store.color(Setting::deficitColor), 0x123456);
    QCOMPARE(store.outcomeColors().deficit, 0x123456);
    QCOMPARE(store.outcomeColors().surplus, 0); // the others still absent
    // Saving one colour must not write the defaults of the others into the file, or a later change
    // of a default would not reach this user.
    QCOMPARE(store.read(u"KColor", u"absent"_s), u"absent"_s);
}

void TestSettingsStore::unusableColorFallsBackToDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("color");
    QTest::newRow("words") << u"red"_s << 16576;
    QTest::newRow("negative") << u"-1"_s << 16576;
    // 16777216 is 0x1000000, one more than the largest usable colour 0xFFFFFF = 16777215 in the
    // last row. Unlike a bad position, which gives 0, a bad colour gives its default; the deficit
    // colour suits this test because its default, 16576, is not 0.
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
    // This store was made before the file existed, so the colour can come only from a look at the
    // file at the time of the read.
    QCOMPARE(theirs.color(Setting::surplusColor), 255);
    // Another process rewriting the file behind our back.
    writeFile(m_path, "[Setting]\nKColor=65280\n");
    // The store that wrote 255 itself must also look again, instead of answering from what it last
    // saved.
    QCOMPARE(mine.outcomeColors().surplus, 65280);
}

void TestSettingsStore::textValuesKeepLineBreaks()
{
    SettingsStore store(m_path);
    // The text mixes a backslash followed by the letter n, a real line break, a carriage return
    // and a final backslash. Backslashes have to be escaped as well as breaks, or the first pair
    // would come back as a line break.
    const QString text = u"a\\nb\nc\r\\"_s;
    store.write(u"Note", text);
    store.write(Setting::top, u"15"_s);
    QCOMPARE(store.read(u"Note", {}), text);
    // Had the line break been written raw, the rest of the note would stand as a line of its own;
    // a key saved after it must still read correctly.
    QCOMPARE(store.position(Setting::top, 0), 15);
}

void TestSettingsStore::unparsableFileKeepsReadableKeysAndIsCopiedAside()
{
    // Two lines cannot be read: one has no equals sign, the other has no key before it. Readable
    // keys stand before and after them, so reading has to go on past a bad line.
    const QByteArray broken = "[Setting]\nTp=120\nthis line means nothing\n=5\nLf=240\n";
    writeFile(m_path, broken);

    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 0), 120);
    QCOMPARE(store.position(Setting::left, 0), 240);
    store.setColor(Setting::zeroColor, 7);
    // The first save copies the file aside and drops the two bad lines. The second then finds a
    // readable file and has nothing to copy.
    store.setColor(Setting::zeroColor, 8);

    QCOMPARE(contentsOf(m_path + u".unreadable"_s), broken);
    QVERIFY2(!QFile::exists(m_path + u".unreadable-1"_s), "one copy per distinct content");
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nTp=120\nLf=240\nSColor=8\n"));
}

void TestSettingsStore::binaryJunkGivesDefaults()
{
    // The literal is split after \x7f because a hex escape takes in as many hex digits as follow,
    // and the E would count as one. The length is given because the bytes contain a NUL, where a
    // plain conversion would stop.
    const QByteArray junk("\x7f"
                          "ELF\x02\x01\x00\xff\xfe[Setting\nTp\x00=1",
                          20);
    writeFile(m_path, junk);
    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 60.0f), 60);
    QCOMPARE(store.outcomeColors().zero, 16711680);
    QVERIFY(store.write(Setting::top, u"90"_s));
    QCOMPARE(store.position(Setting::top, 0), 90);
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nTp=90\n"));
    QCOMPARE(contentsOf(m_path + u".unreadable"_s), junk);
}

void TestSettingsStore::unwritableFolderChangesNothing()
{
    // A regular file where the folder should be: no user, root included, can create it.
    const QString blocker = m_home.filePath(u"blocker"_s);
    writeFile(blocker, "not a folder");
    SettingsStore store(blocker + u"/Kestrum/Kestrum.conf"_s);
    // This excuses exactly one warning, and the test fails if it does not come. Two saves fail
    // below, so the second must stay silent: a repeated warning would meet the failOnWarning() set
    // in init().
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"not saved to .*\\(its folder cannot be made\\)$"_s));
    QVERIFY(!store.setColor(Setting::surplusColor, 255));
    QVERIFY(!store.setPosition(30.0f, 30.0f));
    // A value that could not be saved is not kept in memory either: the colour is back at its
    // default 0, not 255, and the position is the caller's 45.
    QCOMPARE(store.color(Setting::surplusColor), 0);
    QCOMPARE(store.position(Setting::top, 45.0f), 45);
    QCOMPARE(contentsOf(blocker), QByteArray("not a folder"));
}

void TestSettingsStore::megabyteValueIsJustUnusable()
{
    SettingsStore store(m_path);
    // 1 << 20 is 1048576 nines. As text the value comes back at full length; as a position it is
    // out of range and gives 0, and as a colour it gives the default. The key saved after it must
    // be unharmed.
    const QString huge(1 << 20, u'9');
    store.write(Setting::top, huge);
    store.write(Setting::surplusColor.key, huge);
    store.write(Setting::left, u"150"_s);
    QCOMPARE(store.read(Setting::top, {}).size(), huge.size());
    QCOMPARE(store.position(Setting::top, 15.0f), 0);
    QCOMPARE(store.color(Setting::surplusColor), 0);
    QCOMPARE(store.position(Setting::left, 0), 150);
}

// Another instance rewrites the file in the same second and with the same size: a store that
// judged freshness by size and time would keep showing the old colour.
void TestSettingsStore::colorRewrittenWithinTheSameSecondIsSeen()
{
    SettingsStore mine(m_path);
    SettingsStore theirs(m_path);
    QVERIFY(theirs.setColor(Setting::surplusColor, 111111));
    // This read matters: it makes the first store take in the old content, so that the last two
    // checks can catch it answering from memory.
    QCOMPARE(mine.color(Setting::surplusColor), 111111);
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);

    QVERIFY(theirs.setColor(Setting::surplusColor, 222222));
    const timespec times[2] = { before.st_atim, before.st_mtim };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0), 0);
    struct stat after { };
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &after), 0);
    // These two checks are about the setup, not the store. 111111 and 222222 have the same number
    // of digits, and utimensat() put the old times back, so neither size nor modification time can
    // give the change away.
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    QCOMPARE(mine.color(Setting::surplusColor), 222222);
    QCOMPARE(mine.outcomeColors().surplus, 222222);
}

void TestSettingsStore::commentsBlankLinesAndOtherSectionsStay()
{
    writeFile(m_path,
              "; written by hand\r\n"
              "# and another comment\n"
              "\n"
              "[Setting]\n"
              "  ; why this colour\n"
              "KColor = 255\n"
              "\n"
              "[Other]\n"
              "name=value with spaces  \n"
              "\t\n"
              "[Setting]\n"
              "SColor=7\n"
              "# the end");
    SettingsStore store(m_path);
    // There are two [Setting] sections. New keys go after the last key of the later one, ahead of
    // the closing comment, while KColor and SColor are replaced where they stand. A replaced line
    // loses the blanks around its equals sign; untouched lines keep theirs, down to a lone tab.
    QVERIFY(store.setPosition(1500.0f, -45.0f));
    QVERIFY(store.setColor(Setting::surplusColor, 16));
    QVERIFY(store.setColor(Setting::zeroColor, 8));
    QCOMPARE(contentsOf(m_path),
             QByteArray("; written by hand\r\n"
                        "# and another comment\n"
                        "\n"
                        "[Setting]\n"
                        "  ; why this colour\n"
                        "KColor=16\n"
                        "\n"
                        "[Other]\n"
                        "name=value with spaces  \n"
                        "\t\n"
                        "[Setting]\n"
                        "SColor=8\n"
                        "Tp=1500\n"
                        "Lf=-45\n"
                        "# the end")); // still without a line break
}

void TestSettingsStore::oddKeysAreReadAgain_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("ends in a slash") << QByteArray("k/=v") << u"k/"_s << u"v"_s;
    QTest::newRow("slash inside") << QByteArray("a/b=1") << u"a/b"_s << u"1"_s;
    // With an equals sign and no closing bracket, this line is a key named "[x" and not the header
    // of a section.
    QTest::newRow("starts with a bracket") << QByteArray("[x=2") << u"[x"_s << u"2"_s;
    QTest::newRow("blank inside") << QByteArray("k y = 3") << u"k y"_s << u"3"_s;
    QTest::newRow("not Latin") << QByteArray("色=4") << u"色"_s << u"4"_s;
    QTest::newRow("at sign and commas") << QByteArray("@k=1, 2") << u"@k"_s << u"1, 2"_s;
    // The expected value is a null string, which compares equal to an empty one. As the test reads
    // with "absent" as the default, the row shows that an empty value still counts as present.
    QTest::newRow("empty value") << QByteArray("k=") << u"k"_s << QString();
    QTest::newRow("escaped line break") << QByteArray("k=a\\nb") << u"k"_s << u"a\nb"_s;
}

void TestSettingsStore::oddKeysAreReadAgain()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The same line stands in two sections, so the test also shows that a save leaves the foreign
    // one alone.
    writeFile(m_path, "[Other]\n" + line + "\n[Setting]\n" + line + "\n");
    SettingsStore store(m_path);
    QCOMPARE(store.read(key, u"absent"_s), value);
    QVERIFY(store.setPosition(15.0f, 30.0f));

    QCOMPARE(store.read(key, u"absent"_s), value);
    // The saved bytes are parsed afresh, apart from the store, so nothing it may have kept in
    // memory can help.
    const SettingsFile rewritten = SettingsFile::parse(contentsOf(m_path));
    QCOMPARE(rewritten.value(u"Other", key), value);
    QCOMPARE(rewritten.value(u"Setting", key), value);
    QCOMPARE(contentsOf(m_path), "[Other]\n" + line + "\n[Setting]\n" + line + "\nTp=15\nLf=30\n");
}

void TestSettingsStore::unreadableFileIsCopiedAsideOncePerContent()
{
    // The length counts the NUL: 10 bytes of header, 7 for Tp, then 8 + 1 + 1 for the KColor line,
    // 27 in all.
    const QByteArray withNul("[Setting]\nTp=120\nKColor=2\0\n", 27);
    writeFile(m_path, withNul);
    SettingsStore store(m_path);
    QCOMPARE(store.color(Setting::surplusColor), 0); // the line with the NUL is skipped
    // The first of the three saves copies the file and drops the line with the NUL; the other two
    // start from a readable file. One copy must come of it, not three.
    for (float top : { 150.0f, 165.0f, 180.0f })
        QVERIFY(store.setPosition(top, 45.0f));
    QCOMPARE(contentsOf(m_path + u".unreadable"_s), withNul);
    QCOMPARE(contentsOf(m_path), QByteArray("[Setting]\nTp=180\nLf=45\n"));

    // The same broken content again is not copied again; another one is.
    writeFile(m_path, withNul);
    QVERIFY(store.setPosition(195.0f, 45.0f));
    const QByteArray other = "[Setting]\nTp=1\nnothing to read\n";
    writeFile(m_path, other);
    QVERIFY(store.setPosition(210.0f, 45.0f));
    QCOMPARE(contentsOf(m_path + u".unreadable-1"_s), other);
    // The full listing catches what single checks would miss, such as a third copy made when the
    // first content came back.
    QCOMPARE(QDir(QFileInfo(m_path).path()).entryList(QDir::Files),
             QStringList({ u"Kestrum.conf"_s, u"Kestrum.conf.unreadable"_s,
                           u"Kestrum.conf.unreadable-1"_s }));
}

// Keys under a header that cannot be read belong to a section nobody can name: they are never
// read as the program's own, and a rewrite leaves them below that header, byte for byte.
void TestSettingsStore::keysBelowAnUnreadableHeaderAreNotOurs_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("Shift_JIS") << QByteArray("[\x90\x46]"); // 色
    QTest::newRow("Latin-1") << QByteArray("[Caf\xe9]");
    QTest::newRow("NUL") << QByteArray("[Set\0ting]", 10);
    QTest::newRow("text after the bracket") << QByteArray("[Other] ; kept by hand");
    QTest::newRow("no closing bracket") << QByteArray("[Other");
    // The equals sign could pass this off as a key line. It must still end [Setting], or the
    // KColor=255 below it would be read as the program's own.
    QTest::newRow("Latin-1 with an equals sign") << QByteArray("[Caf\xe9=1]x");
}

void TestSettingsStore::keysBelowAnUnreadableHeaderAreNotOurs()
{
    QFETCH(QByteArray, header);
    const QByteArray foreign = header + "\nKColor=255\nAColor=99\n";
    writeFile(m_path, "[Setting]\nTp=15\n" + foreign);
    SettingsStore store(m_path);
    QCOMPARE(store.color(Setting::surplusColor), 0);
    QCOMPARE(store.outcomeColors().deficit, 16576);

    QVERIFY(store.setColor(Setting::surplusColor, 16));
    QVERIFY(store.setPosition(30.0f, 45.0f));
    // Tp is replaced in place. KColor and Lf are appended in the order of the two saves, inside
    // [Setting] and above the unreadable header, although the foreign part has a KColor as well.
    QCOMPARE(contentsOf(m_path), "[Setting]\nTp=30\nKColor=16\nLf=45\n" + foreign);
    QCOMPARE(store.outcomeColors().surplus, 16);
    QCOMPARE(store.outcomeColors().deficit, 16576);
    QVERIFY2(!QFile::exists(m_path + u".unreadable"_s), "nothing was left out");
}

// A rewritten line keeps its own line break; a new line takes the one most lines have.
void TestSettingsStore::lineBreaksStayAsFound_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("all CRLF") << QByteArray("; mine\r\n[Setting]\r\nTp=1\r\n\r\n[Other]\r\nk=v\r\n")
                              << QByteArray("; mine\r\n[Setting]\r\nTp=30\r\nLf=45\r\n\r\n"
                                            "[Other]\r\nk=v\r\n");
    // Tp keeps its own CRLF when replaced, while the new Lf line takes the plain LF that most
    // lines have. It goes after the last key, ahead of the blank line.
    QTest::newRow("one CRLF line among LF lines")
        << QByteArray("[Setting]\nTp=1\r\nKColor=2\n\n")
        << QByteArray("[Setting]\nTp=30\r\nKColor=2\nLf=45\n\n");
    // A section that has to be created goes at the end, set off by a blank line, and both use the
    // file's CRLF.
    QTest::newRow("CRLF, new section")
        << QByteArray("; mine\r\n[Other]\r\nk=v\r\n")
        << QByteArray("; mine\r\n[Other]\r\nk=v\r\n\r\n[Setting]\r\nTp=30\r\nLf=45\r\n");
    // The last line gains a break because lines now follow it. In the next row the last line is
    // itself replaced and nothing follows, so it stays without one.
    QTest::newRow("CRLF, no break at the end")
        << QByteArray("[Setting]\r\nKColor=2")
        << QByteArray("[Setting]\r\nKColor=2\r\nTp=30\r\nLf=45\r\n");
    QTest::newRow("CRLF, replaced last line without a break")
        << QByteArray("[Setting]\r\nLf=2\r\nTp=1") << QByteArray("[Setting]\r\nLf=45\r\nTp=30");
}

void TestSettingsStore::lineBreaksStayAsFound()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    writeFile(m_path, before);
    SettingsStore store(m_path);
    QVERIFY(store.setPosition(30.0f, 45.0f));
    QCOMPARE(contentsOf(m_path), after);
    QCOMPARE(store.position(Setting::top, 0), 30);
}

// A byte-order mark counts only at the file's very first bytes, before a rewrite and after it.
void TestSettingsStore::byteOrderMarkOnlyAtTheStart_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("surplus"); // the KColor read, before and after the save
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("at the start") << QByteArray("\xEF\xBB\xBF[Setting]\nKColor=255\n") << 255
                                  << QByteArray("\xEF\xBB\xBF[Setting]\nKColor=255\nAColor=9\n");
    // The misplaced mark makes the header unreadable, so KColor belongs to no section and is not
    // read. The save drops that line, keeps KColor where it is and starts a new [Setting] after a
    // blank line.
    QTest::newRow("after a blank") << QByteArray(" \xEF\xBB\xBF[Setting]\nKColor=255\n") << 0
                                   << QByteArray("KColor=255\n\n[Setting]\nAColor=9\n");
    QTest::newRow("after an unreadable line")
        << QByteArray("\xff\n\xEF\xBB\xBF[Setting]\nKColor=255\n") << 0
        << QByteArray("KColor=255\n\n[Setting]\nAColor=9\n");
    // Dropping the first line would move the mark to the start of the file, where it would count
    // and change the key's name. The blank line put in its place prevents that. The length is 6 +
    // 3 + 11 + 10 = 30, NUL included.
    QTest::newRow("before a key, second line")
        << QByteArray("Tp\0=1\n\xEF\xBB\xBFKColor=255\n[Setting]\n", 30) << 0
        << QByteArray("\n\xEF\xBB\xBFKColor=255\n[Setting]\nAColor=9\n");
}

void TestSettingsStore::byteOrderMarkOnlyAtTheStart()
{
    QFETCH(QByteArray, before);
    QFETCH(int, surplus);
    QFETCH(QByteArray, after);
    writeFile(m_path, before);
    SettingsStore store(m_path);
    QCOMPARE(store.color(Setting::surplusColor), surplus);
    QVERIFY(store.setColor(Setting::deficitColor, 9));
    QCOMPARE(contentsOf(m_path), after);
    // A new store reads the saved file, so the rewrite must not have changed what the mark means.
    QCOMPARE(SettingsStore(m_path).color(Setting::surplusColor), surplus);
}

// Duplicate keys (a hand-edited file, another program appending) collapse into one line at the
// next save, wherever they are; the last one read is the value.
void TestSettingsStore::duplicatesGoAtTheNextSave()
{
    QByteArray file = "[Setting]\nTp=1\n[Other]\nTp=7\n[Setting]\n";
    for (int i = 0; i < 1000; ++i)
        file += "Tp=" + QByteArray::number(i) + "\nLf=" + QByteArray::number(i) + "\n";
    file += "; end\n";
    writeFile(m_path, file);
    SettingsStore store(m_path);
    // The loop ends with Tp=999, which is the last one read. The Tp=7 under [Other] is a different
    // key and does not count.
    QCOMPARE(store.position(Setting::top, 0), 999);
    QVERIFY(store.setPosition(30.0f, 45.0f));
    // The 1001 Tp lines and 1000 Lf lines of [Setting] shrink to one each in its last section. The
    // first [Setting] header stays though nothing is left below it.
    QCOMPARE(contentsOf(m_path),
             QByteArray("[Setting]\n[Other]\nTp=7\n[Setting]\nTp=30\nLf=45\n; end\n"));
}

// Two changes within one tick of the file system's clock (a whole second on some) get the same
// times: a stamp is trusted only when taken a while after the change it shows, and until then
// the file's bytes decide. (Kernels with fine-grained change times never give two changes the
// same one, which hides a store that trusts every stamp from the test below.)
void TestSettingsStore::stampIsTrustedOnlyAWhileAfterAChange_data()
{
    QTest::addColumn<bool>("aWhileAfter");
    QTest::newRow("just written") << false;
    QTest::newRow("written 200 ms before") << true;
}

void TestSettingsStore::stampIsTrustedOnlyAWhileAfterAChange()
{
    QFETCH(bool, aWhileAfter);
    writeFile(m_path, "[Setting]\nTp=1\n");
    if (aWhileAfter)
        QThread::msleep(200);
    RegularFile::Contents contents;
    QString why;
    QVERIFY(RegularFile::read(RegularFile::resolve(m_path), &contents, &why));
    QCOMPARE(contents.bytes, QByteArray("[Setting]\nTp=1\n"));
    // The bytes are right in both rows. What differs is whether the file's stamp may later stand
    // in for reading them: it may not when the file was written just before.
    QCOMPARE(contents.settled, aWhileAfter);
}

// What a read found is kept while the file is unchanged; a change in place, of the same size and
// with its modification time put back, still shows at the next read: a while after the read by
// its change time, at once (within the same tick of the file system's clock) by its bytes.
void TestSettingsStore::changeInPlaceIsSeenThoughTimesArePutBack_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("a while after the file was read") << false;
    QTest::newRow("at once") << true;
}

void TestSettingsStore::changeInPlaceIsSeenThoughTimesArePutBack()
{
    QFETCH(bool, atOnce);
    writeFile(m_path, "[Setting]\nKColor=111111\n# a note\n");
    if (!atOnce)
        QThread::msleep(200); // older than any file system clock's tick when read
    SettingsStore store(m_path);
    // Fills the store with the old content; the sleep above decides whether it may go by the stamp
    // afterwards or has to compare bytes.
    QCOMPARE(store.color(Setting::surplusColor), 111111);
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &before), 0);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Offset 17 is the first digit of the colour: 10 bytes of "[Setting]\n" plus 7 of
        // "KColor=". Six digits replace six, so the size stays the same. The surrounding block
        // closes the file before the times are put back, since a later flush would move them
        // again.
        QVERIFY(file.seek(17));
        QCOMPARE(file.write("222222"), 6);
    }
    const timespec times[2] = { before.st_atim, before.st_mtim };
    // utimensat() can restore access and modification time but not the change time, which the
    // system sets itself at this call.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0), 0);
    QCOMPARE(store.color(Setting::surplusColor), 222222);
    QCOMPARE(store.outcomeColors().surplus, 222222);
}

// What a write killed before its rename leaves goes at the next start and at the next write;
// what is not the program's own stays, whatever its name looks like.
void TestSettingsStore::onlyOwnLeftoversAreRemoved_data()
{
    QTest::addColumn<bool>("byWrite"); // or by a start alone
    QTest::newRow("at the next start") << false;
    QTest::newRow("at the next write") << true;
}

void TestSettingsStore::onlyOwnLeftoversAreRemoved()
{
    QFETCH(bool, byWrite);
    const QDir folder(QFileInfo(m_path).path());
    // The names that count as leftovers have a leading dot, the settings file's name or that of
    // one of its copies, ".tmp-", a number, a dash and eight letters or digits. The lock file is
    // the one exception.
    const QStringList leftovers { u".Kestrum.conf.tmp-4242-Ab12Cd34"_s,
                                  u".Kestrum.conf.unreadable.tmp-1-zzzzzzzz"_s,
                                  u".Kestrum.conf.unreadable-2.tmp-77-x1Y2z3W4"_s,
                                  u"Kestrum.conf.lock"_s }; // a lock file nobody holds
    // Several of these miss the pattern by a single point: no leading dot, seven characters at the
    // end, a letter for the number, something after it, or another file's name. A looser match
    // would delete a user's file.
    const QStringList others { u"Kestrum.conf.backup"_s,
                               u"Kestrum.conf.old123"_s,
                               u"Kestrum.conf.Ab12Cd"_s,
                               u"Kestrum.conf.unreadable"_s,
                               u"Kestrum.conf.tmp-4242-Ab12Cd34"_s,
                               u".Kestrum.conf.tmp-4242-Ab12Cd3"_s,
                               u".Kestrum.conf.tmp-x-Ab12Cd34"_s,
                               u".Kestrum.conf.tmp-4242-Ab12Cd34.bak"_s,
                               u".Kestrum.conf.old.tmp-4242-Ab12Cd34"_s,
                               u".Other.conf.tmp-4242-Ab12Cd34"_s };
    writeFile(m_path, "[Setting]\nTp=1\n");
    for (const QString &name : leftovers + others)
        writeFile(folder.filePath(name), "left over\n");
    QVERIFY(folder.mkdir(u".Kestrum.conf.tmp-4243-Ab12Cd34"_s)); // a folder is nobody's leftover

    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::top, 0), 1);
    if (byWrite)
        QVERIFY(store.setColor(Setting::zeroColor, 1));
    QStringList expected = others + QStringList { u"Kestrum.conf"_s };
    expected.sort();
    // QDir::Hidden is needed to see names with a leading dot. QDir::Files leaves out the folder
    // made above, which is why it is checked separately.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), expected);
    QVERIFY(QFileInfo(folder.filePath(u".Kestrum.conf.tmp-4243-Ab12Cd34"_s)).isDir());
    for (const QString &name : others)
        QCOMPARE(contentsOf(folder.filePath(name)), QByteArray("left over\n"));
}

// While another instance holds the lock, its temporary may be in progress: a start leaves it.
void TestSettingsStore::liveWritersTemporarySurvivesAStart()
{
    const QString folder = QFileInfo(m_path).path();
    const QString temporary = folder + u"/.Kestrum.conf.tmp-4242-Ab12Cd34"_s;
    writeFile(temporary, "half written");
    // The lock is taken on the folder itself. flock() locks belong to the open file and not to the
    // process, so a store in this same process that opens the folder anew finds it locked, just as
    // another process would.
    const int writer = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(writer >= 0);
    QCOMPARE(::flock(writer, LOCK_EX), 0);
    {
        const SettingsStore store(m_path);
        // Reading works while the lock is held; the missing file simply gives the default.
        QCOMPARE(store.color(Setting::zeroColor), 16711680);
    }
    QVERIFY(QFile::exists(temporary));
    ::close(writer); // the writer is gone
    // Closing the descriptor released the lock, so this start may treat the same temporary as left
    // over and remove it.
    const SettingsStore store(m_path);
    QVERIFY(!QFile::exists(temporary));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc include
// below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
