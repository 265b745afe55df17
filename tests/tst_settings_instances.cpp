// SPDX-License-Identifier: MIT
// Several instances sharing one settings file, each a process of its own (settings_instance).
#include "settings/settings_file.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void instanceKilledInItsWriteLeavesNothingPastTheNextStart();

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
    // Enough interleaved writes for a write from a stale copy, or one without the lock, to lose
    // keys in every run (with five each, a write without the lock went unnoticed now and then).
    constexpr int count = 20;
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
// differ holds halves of two saves. (Saving the two in two writes shows within ten saves each.)
void TestSettingsInstances::positionIsSavedAsOnePair()
{
    std::vector<std::unique_ptr<QProcess>> instances;
    for (const QString &first : { u"1"_s, u"100001"_s })
        instances.push_back(startInstance({ u"positions"_s, m_path, first, u"20"_s }));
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

// Killed after taking the lock and beginning the new file: its lock file and its temporary are
// left, and go at the next start, before any save; the file is as it was.
void TestSettingsInstances::instanceKilledInItsWriteLeavesNothingPastTheNextStart()
{
    const QDir folder = QFileInfo(m_path).dir();
    QVERIFY(folder.mkpath(u"."_s));
    QFile seed(m_path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write("[Setting]\nTp=1\nLf=2\n");
    seed.close();
    const auto writer = startInstance({ u"stuck-writing"_s, m_path });
    QVERIFY(writer->waitForReadyRead(kHangLimitMs));
    QCOMPARE(writer->readAll(), QByteArray("writing\n"));
    writer->kill();
    QVERIFY(writer->waitForFinished(kHangLimitMs));
    const auto leftBehind
        = [&] { return folder.entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    QCOMPARE(leftBehind().size(), 3);
    QVERIFY2(leftBehind().contains(u"Kestrum.conf.lock"_s), qPrintable(leftBehind().join(u' ')));

    const SettingsStore store(m_path);
    QCOMPARE(leftBehind(), QStringList { u"Kestrum.conf"_s });
    QCOMPARE(store.position(Setting::left, 0), 2);
}

QTEST_GUILESS_MAIN(TestSettingsInstances)
#include "tst_settings_instances.moc"
