// SPDX-License-Identifier: MIT
// Several instances sharing one settings file, each a process of its own (settings_instance).
#include "settings/settings_file.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHangLimitMs = 120000; // far beyond what any of these takes; only a hang reaches it

std::unique_ptr<QProcess> startInstance(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(SETTINGS_INSTANCE), arguments);
    return process;
}

// Every instance ended by itself, in time, with all its writes saved.
void expectAllSaved(const std::vector<std::unique_ptr<QProcess>> &instances)
{
    for (const auto &instance : instances) {
        QVERIFY2(instance->state() == QProcess::NotRunning
                     || instance->waitForFinished(kHangLimitMs),
                 "an instance hung");
        QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance->exitCode(), 0); // the number of writes not saved
    }
}

} // namespace

class TestSettingsInstances : public QObject {
    Q_OBJECT

private slots:
    void init();

    void twoInstancesKeepEachOthersKeys();
    void positionIsSavedAsOnePair();
    void tenInstancesSavingAtOnceAllSave();
    void lockOfAKilledInstanceIsBroken();

private:
    QTemporaryDir m_home;
    QString m_path;
};

void TestSettingsInstances::init()
{
    QVERIFY(m_home.isValid());
    m_path = m_home.filePath(u"%1/Kestrum.conf"_s.arg(QTest::currentTestFunction()));
}

// Each write must read the file as the other instance left it; a write from a stale copy
// drops the other's newest keys.
void TestSettingsInstances::twoInstancesKeepEachOthersKeys()
{
    constexpr int count = 150;
    std::vector<std::unique_ptr<QProcess>> instances;
    for (const QString &prefix : { u"A"_s, u"B"_s })
        instances.push_back(startInstance({ u"keys"_s, m_path, prefix, QString::number(count) }));
    expectAllSaved(instances);

    const SettingsStore store(m_path);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(store.read(u"A"_s + QString::number(i), u"lost"_s), QString::number(i));
        QCOMPARE(store.read(u"B"_s + QString::number(i), u"lost"_s), QString::number(i));
    }
}

// Each instance saves positions whose top equals their left: a file with a top and a left that
// differ holds halves of two saves.
void TestSettingsInstances::positionIsSavedAsOnePair()
{
    std::vector<std::unique_ptr<QProcess>> instances;
    for (const QString &first : { u"1"_s, u"100001"_s })
        instances.push_back(startInstance({ u"positions"_s, m_path, first, u"150"_s }));
    int pairsSeen = 0;
    while (std::any_of(instances.cbegin(), instances.cend(),
                       [](const auto &p) { return p->state() != QProcess::NotRunning; })) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const SettingsFile snapshot = SettingsFile::parse(file.readAll());
            const auto top = snapshot.value(u"Setting", u"Tp");
            const auto left = snapshot.value(u"Setting", u"Lf");
            QCOMPARE(top.has_value(), left.has_value());
            QCOMPARE(top, left);
            pairsSeen += top ? 1 : 0;
        }
        QTest::qWait(1);
    }
    expectAllSaved(instances);
    QVERIFY2(pairsSeen > 10, "the file was hardly ever looked at while the instances ran");
    const SettingsStore store(m_path);
    QCOMPARE(store.read(Setting::top, {}), store.read(Setting::left, {}));
}

// Ten instances closing at once: every one saves within its second of waiting.
void TestSettingsInstances::tenInstancesSavingAtOnceAllSave()
{
    std::vector<std::unique_ptr<QProcess>> instances;
    for (int i = 1; i <= 10; ++i)
        instances.push_back(
            startInstance({ u"positions"_s, m_path, QString::number(i * 1000), u"1"_s }));
    expectAllSaved(instances);
    const SettingsStore store(m_path);
    const int top = store.position(Setting::top, 0);
    QCOMPARE(store.position(Setting::left, 0), top);
    QVERIFY2(top % 1000 == 0 && top >= 1000 && top <= 10000, qPrintable(QString::number(top)));
}

void TestSettingsInstances::lockOfAKilledInstanceIsBroken()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
    const auto holder = startInstance({ u"hold-lock"_s, m_path });
    QVERIFY(holder->waitForReadyRead(kHangLimitMs));
    QCOMPARE(holder->readAll(), QByteArray("locked\n"));
    holder->kill();
    QVERIFY(holder->waitForFinished(kHangLimitMs));
    QVERIFY2(QFile::exists(m_path + u".lock"_s), "a killed instance leaves its lock behind");

    SettingsStore store(m_path);
    QVERIFY(store.setColor(Setting::deficitColor, 3));
    QCOMPARE(store.color(Setting::deficitColor), 3);
    QVERIFY(!QFile::exists(m_path + u".lock"_s));
}

QTEST_GUILESS_MAIN(TestSettingsInstances)
#include "tst_settings_instances.moc"
