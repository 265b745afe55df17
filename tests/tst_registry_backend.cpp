// SPDX-License-Identifier: MIT
// The settings in the Windows registry, each test under a key of its own.
#include "settings/registry_backend.h"
#include "settings/settings_store.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <windows.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// The type and text of a value as the registry holds it; type 0 where there is none.
std::pair<DWORD, QString> stored(const QString &keyPath, const QString &name)
{
    wchar_t buffer[256] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, wide(keyPath), wide(name), RRF_RT_ANY, &type, buffer, &size)
        != ERROR_SUCCESS)
        return { 0, {} };
    return { type, QString::fromWCharArray(buffer) };
}

bool keyExists(const QString &keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(keyPath), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Fails the second value a write sets, as a full registry or a value someone locked would.
std::atomic<int> g_setsBeforeFailure { 0 };
long failingSetValue(void *key, const wchar_t *name, const wchar_t *text)
{
    if (g_setsBeforeFailure-- <= 0)
        return ERROR_ACCESS_DENIED;
    return RegistryBackend::Calls::system().setValue(key, name, text);
}

// The lock the instances share, owned by the calling thread. Not by CreateMutex's initial owner:
// that is ignored when another process (another test, under the same wineserver) has it open.
HANDLE takeLock()
{
    HANDLE mutex = CreateMutexW(nullptr, false, L"Local\\Kestrum.Settings");
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        qFatal("the settings lock could not be taken (%lu)", waited);
    return mutex;
}

} // namespace

class TestRegistryBackend : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesAreTextUnderTheProgramsNames();
    void readingCreatesNothing();
    void aNumberStoredByHandReadsAsItsText();
    void aFailedWriteLeavesTheOldValues_data();
    void aFailedWriteLeavesTheOldValues();
    void twoInstancesNeverMixTheirPairs();
    void aLockHeldTooLongSkipsTheWriteInTime();
    void aLockWhoseOwnerDiedIsTakenAtOnce();

private:
    QString m_key;
};

void TestRegistryBackend::init()
{
    m_key = u"Software\\Kestrum-tests\\"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TestRegistryBackend::cleanup()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_key));
}

// HKEY_CURRENT_USER\Software\Kestrum\Setting, REG_SZ: what the program has always written there.
void TestRegistryBackend::valuesAreTextUnderTheProgramsNames()
{
    QCOMPARE(RegistryBackend::defaultKeyPath(), u"Software\\Kestrum\\Setting"_s);
    SettingsStore store(std::make_unique<RegistryBackend>(m_key));
    QVERIFY(store.setPosition(1350.0f, 2242.5f));
    QVERIFY(store.setColor(Setting::deficitColor, 0x00AA00));
    QCOMPARE(stored(m_key, u"Tp"_s), std::make_pair(DWORD(REG_SZ), u"1350"_s));
    QCOMPARE(stored(m_key, u"Lf"_s), std::make_pair(DWORD(REG_SZ), u"2242.5"_s));
    QCOMPARE(stored(m_key, u"AColor"_s), std::make_pair(DWORD(REG_SZ), u"43520"_s));
    QCOMPARE(store.position(Setting::top, 0), 1350);
    QCOMPARE(store.position(Setting::left, 0), 2242); // halves to even
    QCOMPARE(store.color(Setting::deficitColor), 0x00AA00);
    QCOMPARE(store.color(Setting::surplusColor), 0); // absent: the default
}

void TestRegistryBackend::readingCreatesNothing()
{
    const SettingsStore store(std::make_unique<RegistryBackend>(m_key));
    QCOMPARE(store.read(u"Tp", u"absent"_s), u"absent"_s);
    QCOMPARE(store.outcomeColors().zero, 16711680);
    QVERIFY(!keyExists(m_key));
}

void TestRegistryBackend::aNumberStoredByHandReadsAsItsText()
{
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(m_key), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                             &key, nullptr),
             LSTATUS(ERROR_SUCCESS));
    const DWORD red = 255;
    RegSetValueExW(key, L"KColor", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&red), sizeof red);
    RegCloseKey(key);
    QCOMPARE(SettingsStore(std::make_unique<RegistryBackend>(m_key)).color(Setting::surplusColor),
             255);
}

void TestRegistryBackend::aFailedWriteLeavesTheOldValues_data()
{
    QTest::addColumn<bool>("stored"); // a position stored before the failed write
    QTest::newRow("over a stored position") << true;
    QTest::newRow("on a first run") << false;
}

void TestRegistryBackend::aFailedWriteLeavesTheOldValues()
{
    QFETCH(bool, stored);
    if (stored)
        QVERIFY(SettingsStore(std::make_unique<RegistryBackend>(m_key)).setPosition(100, 200));
    RegistryBackend::Options options = RegistryBackend::defaultOptions();
    options.calls.setValue = failingSetValue;
    g_setsBeforeFailure = 1; // Tp is set, Lf fails
    SettingsStore failing(std::make_unique<RegistryBackend>(m_key, options));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"settings not saved to .*"_s));
    QVERIFY(!failing.setPosition(300, 400));
    const SettingsStore store(std::make_unique<RegistryBackend>(m_key));
    QCOMPARE(store.read(u"Tp", u"absent"_s), stored ? u"100"_s : u"absent"_s);
    QCOMPARE(store.read(u"Lf", u"absent"_s), stored ? u"200"_s : u"absent"_s);
}

// Two instances closing at once: the position read back is always one instance's pair.
void TestRegistryBackend::twoInstancesNeverMixTheirPairs()
{
    std::atomic<bool> mixed { false };
    const auto closeRepeatedly = [&](float value) {
        SettingsStore store(std::make_unique<RegistryBackend>(m_key));
        for (int i = 0; i < 200; ++i)
            store.setPosition(value, value);
    };
    const auto readRepeatedly = [&] {
        const RegistryBackend reader(m_key);
        for (int i = 0; i < 400; ++i) {
            const QList<std::optional<QString>> pair = reader.values({ u"Tp"_s, u"Lf"_s });
            if (pair[0] && pair[1] && *pair[0] != *pair[1])
                mixed = true;
        }
    };
    std::unique_ptr<QThread> threads[] = {
        std::unique_ptr<QThread>(QThread::create(closeRepeatedly, 1000.0f)),
        std::unique_ptr<QThread>(QThread::create(closeRepeatedly, 2000.0f)),
        std::unique_ptr<QThread>(QThread::create(readRepeatedly)),
    };
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QVERIFY(!mixed);
    const SettingsStore store(std::make_unique<RegistryBackend>(m_key));
    QCOMPARE(store.read(u"Tp", {}), store.read(u"Lf", {}));
}

// Another instance that hangs inside a write costs a close its position, not the program its
// end: the write gives up within its budget.
void TestRegistryBackend::aLockHeldTooLongSkipsTheWriteInTime()
{
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    std::unique_ptr<QThread> holder(QThread::create([&] {
        HANDLE mutex = takeLock();
        held = true;
        while (!release)
            QThread::msleep(5);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }));
    holder->start();
    // Let go on the way out too, so that a failed check does not keep the thread waiting.
    const auto letGo = qScopeGuard([&] {
        release = true;
        holder->wait();
    });
    QTRY_VERIFY(held);
    RegistryBackend::Options options = RegistryBackend::defaultOptions();
    options.lockBudget = std::chrono::milliseconds(300);
    SettingsStore store(std::make_unique<RegistryBackend>(m_key, options));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u".*another instance kept it locked.*"_s));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!store.setPosition(1, 2));
    QVERIFY(waited.elapsed() < 30000); // only a hang reaches this
    release = true;
    QVERIFY(holder->wait(60000));
    QVERIFY(store.setPosition(1, 2));
}

// A crash inside a write leaves the lock abandoned: the next write has it at once.
void TestRegistryBackend::aLockWhoseOwnerDiedIsTakenAtOnce()
{
    std::unique_ptr<QThread> crashed(QThread::create([] {
        takeLock(); // owned, never released
    }));
    crashed->start();
    QVERIFY(crashed->wait(60000));
    RegistryBackend::Options options = RegistryBackend::defaultOptions();
    options.lockBudget = std::chrono::milliseconds(0);
    SettingsStore store(std::make_unique<RegistryBackend>(m_key, options));
    QVERIFY(store.setPosition(5, 6));
    QCOMPARE(store.read(u"Lf", {}), u"6"_s);
}

QTEST_GUILESS_MAIN(TestRegistryBackend)
#include "tst_registry_backend.moc"
