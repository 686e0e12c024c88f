#include "platform/settings/settingsstore.h"
#include "platform/testsupport/testfiles.h"
#include "stats/analysis/rankplayers.h"
#include "stats/analysis/tolvanecommandline.h"
#include "stats/store/datastats.h"
#include "stats/store/statspaths.h"
#include "stats/store/tolvanesettings.h"
#include "stats/tests/statstestsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace StatsTest;

class TestTolvaneCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void choosesTheWindows_data();
    void choosesTheWindows();
    void refusesWrongCommandLines_data();
    void refusesWrongCommandLines();
    void updatesThenPrintsTheRanking();
    void usesTheStoredFolderAndDatabase();
    void reportsAStoreFailure();
    void escapesControlCharactersInNames();
    void copiesADatabaseFileToAServer();

private:
    int run(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    QString m_out;
    QString m_err;
};

void TestTolvaneCommandLine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath("settings"));
    QDir().mkpath(m_dir->filePath("logs"));
}

int TestTolvaneCommandLine::run(const QStringList &arguments)
{
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return TolvaneCommandLine(*m_settings, out, err)
        .run(TolvaneCommandLine::parse(QStringList {"tolvane"} + arguments));
}

void TestTolvaneCommandLine::choosesTheWindows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("logs");
    QTest::addColumn<QString>("db");
    QTest::newRow("no option") << QStringList {} << true << ""
                               << "";
    QTest::newRow("logs and db") << QStringList {"--db", "s.db", "--logs", "l"} << true << "l"
                                 << "s.db";
    QTest::newRow("logs and db after =") << QStringList {"--logs=l", "--db=s.db"} << true << "l"
                                         << "s.db";
    QTest::newRow("db alone") << QStringList {"--db", "x.db"} << true << ""
                              << "x.db";
    QTest::newRow("a server's database and a host")
        << QStringList {"--db", "postgresql://tolvane@stats.lan/ranking", "--host", "hlds2"} << true
        << ""
        << "postgresql://tolvane@stats.lan/ranking";
    QTest::newRow("update") << QStringList {"--update", "--logs", "l"} << false << "l"
                            << "";
    QTest::newRow("update, logs after =") << QStringList {"--update", "--logs=l"} << false << "l"
                                          << "";
    QTest::newRow("logs without folder") << QStringList {"--logs"} << false << ""
                                         << "";
    QTest::newRow("empty folder") << QStringList {"--logs", ""} << false << ""
                                  << "";
    QTest::newRow("wait without update") << QStringList {"--wait", "3"} << false << ""
                                         << "";
    QTest::newRow("help") << QStringList {"--logs", "l", "--help"} << false << ""
                          << "";
    QTest::newRow("allow without listen") << QStringList {"--allow", "192.0.2.7"} << false << ""
                                          << "";
    QTest::newRow("listen") << QStringList {"--listen", "27500", "--logs", "l"} << false << "l"
                            << "";
}

void TestTolvaneCommandLine::choosesTheWindows()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, windows);
    QFETCH(QString, logs);
    QFETCH(QString, db);
    const auto request = TolvaneCommandLine::parse(QStringList {"tolvane"} + arguments);
    QCOMPARE(request.action == TolvaneCommandLine::Request::Action::Windows, windows);
    QCOMPARE(request.logFolder, logs);
    QCOMPARE(request.database, db);
}

void TestTolvaneCommandLine::refusesWrongCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("help") << QStringList {"--help"} << 0 << "";
    QTest::newRow("unknown option") << QStringList {"--frobnicate"} << 2 << "frobnicate";
    QTest::newRow("both actions") << QStringList {"--update", "--print"} << 2 << "one of";
    QTest::newRow("no action") << QStringList {"--db", "x.db"} << 2 << "one of";
    QTest::newRow("store and update") << QStringList {"--store", "--update"} << 2 << "one of";
    QTest::newRow("store with an order") << QStringList {"--store", "--by", "kills"} << 2 << "only";
    QTest::newRow("store of a missing folder")
        << QStringList {"--store", "--logs", "{dir}/nowhere"} << 1 << "nowhere";
    QTest::newRow("bad order") << QStringList {"--print", "--by", "deaths"} << 2 << "deaths";
    QTest::newRow("stray argument") << QStringList {"--print", "cstrike"} << 2 << "cstrike";
    QTest::newRow("no log folder known") << QStringList {"--update"} << 2 << "--logs";
    QTest::newRow("missing log folder")
        << QStringList {"--update", "--logs", "/nonexistent/logs"} << 1 << "/nonexistent/logs";
    QTest::newRow("wait not a number") << QStringList {"--update", "--wait", "soon"} << 2 << "soon";
    QTest::newRow("wait without update") << QStringList {"--print", "--wait", "3"} << 2 << "--wait";
    // An address that names no database of ours must not become a folder named "mysql:".
    QTest::newRow("another kind of address to update")
        << QStringList {"--update", "--logs", "{dir}/logs", "--db", "mysql://host/db"} << 2
        << "address";
    QTest::newRow("another kind of address to print")
        << QStringList {"--print", "--db", "sqlite://user:hunter2@host:5432/db"} << 2 << "address";
    // Nothing listens on port 1: the logs stay, the password is not shown.
    QTest::newRow("a server that cannot be reached")
        << QStringList {"--update", "--logs", "{dir}/logs", "--db",
                        "postgresql://tolvane:hunter2@127.0.0.1:1/ranking"}
        << 1 << "127.0.0.1:1, database ranking";
    QTest::newRow("empty host") << QStringList {"--update", "--host", ""} << 2 << "--host";
    QTest::newRow("host with print") << QStringList {"--print", "--host", "a"} << 2 << "--host";
    QTest::newRow("host with serve")
        << QStringList {"--serve", "0", "--host", "a"} << 2 << "--host goes with";
    QTest::newRow("copy to a file")
        << QStringList {"--copy-to", "{dir}/copy.db"} << 2 << "postgresql://";
    QTest::newRow("copy from an address")
        << QStringList {"--copy-to", "postgresql:///a", "--db", "postgresql:///b"} << 2
        << "--db FILE";
    QTest::newRow("copy with logs")
        << QStringList {"--copy-to", "postgresql:///a", "--logs", "{dir}/logs"} << 2 << "only";
    QTest::newRow("copy of a database that does not exist")
        << QStringList {"--copy-to", "postgresql://127.0.0.1:1/a", "--db", "{dir}/missing.db"} << 1
        << "does not exist";
    QTest::newRow("print of a database that does not exist")
        << QStringList {"--print", "--db", "{dir}/missing/Stats.db"} << 1 << "does not exist";
    QTest::newRow("listen and update")
        << QStringList {"--listen", "0", "--update"} << 2 << "one of";
    QTest::newRow("listen without a port")
        << QStringList {"--listen", "127.0.0.1"} << 2 << "lacks its port";
    QTest::newRow("listen on a port too large")
        << QStringList {"--listen", "70000"} << 2 << "70000";
    QTest::newRow("listen on a host name")
        << QStringList {"--listen", "game.example.org:27500"} << 2 << "not an IP address";
    QTest::newRow("allow a host name")
        << QStringList {"--listen", "0", "--allow", "localhost"} << 2 << "not an IP address";
    QTest::newRow("allow with a secret that is no number")
        << QStringList {"--listen", "0", "--allow", "192.0.2.7:27015/s3cret"} << 2 << "digits";
    QTest::newRow("allow an IPv6 address without its bracket")
        << QStringList {"--listen", "0", "--allow", "[2001:db8::7:27015"} << 2 << "\"]\"";
    QTest::newRow("allow without listen")
        << QStringList {"--update", "--logs", "{dir}/logs", "--allow", "192.0.2.7"} << 2
        << "--allow goes with --listen";
    QTest::newRow("interval of no time")
        << QStringList {"--listen", "0", "--interval", "0"} << 2 << "--interval";
    QTest::newRow("address to listen")
        << QStringList {"--listen", "0", "--db", "mysql://host/db"} << 2 << "address";
    QTest::newRow("free space floor below nothing")
        << QStringList {"--listen", "0", "--allow", "127.0.0.1/1", "--keep-free=-1"} << 2
        << "--keep-free takes a number of MiB";
    QTest::newRow("free space floor without listen")
        << QStringList {"--update", "--logs", "{dir}/logs", "--keep-free", "10"} << 2
        << "--keep-free goes with --listen";
}

void TestTolvaneCommandLine::refusesWrongCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    arguments.replaceInStrings("{dir}", m_dir->path());
    if (!arguments.contains("--db"))
        arguments << "--db" << m_dir->filePath("Stats.db");
    const QString kept = m_dir->filePath("logs/L1.log");
    QVERIFY(TestFiles::write(kept, log({kill("A", "B", "awp")})));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const int status = run(arguments);
    QDir::setCurrent(previous);
    QCOMPARE(status, exitCode);
    QVERIFY2(m_err.contains(message), qPrintable(m_err));
    QVERIFY2(!m_err.contains("hunter2"), qPrintable(m_err));
    if (exitCode == 0)
        QVERIFY(m_out.contains("--update"));
    if (exitCode != 0) {
        // Nothing is created by a command that fails: no database, no folder; no log is lost.
        QStringList left = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.removeAll("settings");
        QCOMPARE(left, QStringList {"logs"});
        QVERIFY(QFile::exists(kept));
    }
}

void TestTolvaneCommandLine::updatesThenPrintsTheRanking()
{
    const QString logs = m_dir->filePath("logs");
    const QString db = m_dir->filePath("Stats.db");
    QVERIFY(
        TestFiles::write(logs + "/L1.log",
                         log({kill("Alexandre", "Bo", "awp"), kill("Bo", "Cy", "awp"),
                              kill("Bo", "Cy", "awp"), stamp() + "Server say \"no suicide\""})));
    QCOMPARE(run({"--update", "--logs", logs, "--db", db}), 0);
    QVERIFY2(QRegularExpression("^1 files \\(1 finished and deleted\\), 6 lines, 3 events, "
                                "1 malformed lines skipped, 3 players, [0-9.]+ s\n$")
                 .match(m_out)
                 .hasMatch(),
             qPrintable(m_out));

    QCOMPARE(run({"--print", "--db", db}), 0);
    const QStringList lines = m_out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("Place  Nom        Kills  Deaths  TotalClass"));
    QVERIFY(lines[0].endsWith("BombeDesamocée"));
    // Equal scores keep the order the players first appeared in.
    QVERIFY(lines[1].startsWith("    1  Alexandre      1       0           1"));
    QVERIFY(lines[2].startsWith("    2  Bo             2       1           1"));
    QVERIFY(lines[3].startsWith("    3  Cy             0       2          -2"));

    QCOMPARE(run({"--print", "--by", "kills", "--db", db}), 0);
    QVERIFY(m_out.split('\n')[1].contains("Bo"));
    QVERIFY(m_out.split('\n')[3].contains("Cy"));
}

void TestTolvaneCommandLine::usesTheStoredFolderAndDatabase()
{
    // What a server's timer does: the paths stored once, then a plain --update, from elsewhere.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const int stored = run({"--store", "--logs", "logs", "--db", "stored.db"});
    QDir::setCurrent(previous);
    QCOMPARE(stored, 0);
    QCOMPARE(StatsPaths(*m_settings).logFolder(), m_dir->filePath("logs"));
    QCOMPARE(StatsPaths(*m_settings).databasePath(), m_dir->filePath("stored.db"));
    QVERIFY(!QFile::exists(m_dir->filePath("stored.db")));
    QVERIFY(TestFiles::write(m_dir->filePath("logs/L1.log"), log({kill("A", "B", "awp")})));
    QCOMPARE(run({"--update"}), 0);
    QVERIFY(QFile::exists(m_dir->filePath("stored.db")));
    QCOMPARE(run({"--print"}), 0);
    QCOMPARE(m_out.count('\n'), 3);

    // A shared database: its address is kept, its password never, and the machine's name too.
    QCOMPARE(run({"--store", "--db", "postgresql://tolvane:hunter2@stats.lan/ranking", "--host",
                  "hlds2"}),
             0);
    QCOMPARE(StatsPaths(*m_settings).databasePath(), "postgresql://tolvane@stats.lan/ranking");
    QCOMPARE(StatsPaths(*m_settings).host(), "hlds2");
    QFile file(m_settings->location(TolvaneSettings::application()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("stats.lan"));
    QVERIFY2(!text.contains("hunter2"), text.constData());
}

void TestTolvaneCommandLine::reportsAStoreFailure()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("folder.db")));
    QCOMPARE(run({"--print", "--db", m_dir->filePath("folder.db")}), 1);
    QVERIFY2(m_err.contains("folder.db"), qPrintable(m_err));
}

void TestTolvaneCommandLine::escapesControlCharactersInNames()
{
    const QString db = m_dir->filePath("Stats.db");
    {
        DataStats store;
        QVERIFY(store.open(db));
        // Retitles and clears a terminal; turns the rest of the line around; a plain backslash.
        for (const QString &nom : {QString("Evil\x1b]0;owned\x07\x1b[2J"), QString("\u202emirror"),
                                   QString("back\\slash"), QString("Zoé")})
            QVERIFY(store.addToPlayer(nom, {}));
        QVERIFY(RankPlayers(store));
    }
    QCOMPARE(run({"--print", "--db", db}), 0);
    for (const QChar raw : {QChar(0x1b), QChar(0x07), QChar(0x202e)})
        QVERIFY2(!m_out.contains(raw), qPrintable(m_out));
    QVERIFY2(m_out.contains("Evil\\x1b]0;owned\\x07\\x1b[2J"), qPrintable(m_out));
    QVERIFY(m_out.contains("\\u{202e}mirror"));
    QVERIFY(m_out.contains("back\\\\slash"));
    QVERIFY(m_out.contains("Zoé"));
}

void TestTolvaneCommandLine::copiesADatabaseFileToAServer()
{
    if (!TestDatabases::serverGiven())
        QSKIP(TestDatabases::notGiven());
    TestDatabases server("PostgreSQL", m_dir->path());
    const QString target = server.create("copy");
    QVERIFY2(!target.isEmpty(), qPrintable(server.errorString()));
    const QString logs = m_dir->filePath("logs");
    const QString db = m_dir->filePath("Stats.db");
    QVERIFY(TestFiles::write(logs + "/L1.log",
                             log({kill("Zoé", "Bo", "awp"), kill("bo", "Cy", "ak47"),
                                  triggered("Cy", "Planted_The_Bomb"), suicide("Dee")})));
    // A log still written: its progress goes along, and it is not counted twice afterwards.
    QVERIFY(TestFiles::write(logs + "/L2.log", started() + "\n" + kill("Cy", "Zoé", "awp") + "\n"));
    QCOMPARE(run({"--update", "--logs", logs, "--db", db, "--host", "hlds1"}), 0);
    QCOMPARE(run({"--print", "--db", db}), 0);
    const QString printed = m_out;

    QCOMPARE(run({"--copy-to", target, "--db", db}), 0);
    QVERIFY2(m_out.contains("copied 4 players, 4 player keys and 1 log progress records"),
             qPrintable(m_out));
    QCOMPARE(run({"--print", "--db", target}), 0);
    QCOMPARE(m_out, printed);
    // The copy holds something now: a second one would count everything twice.
    QCOMPARE(run({"--copy-to", target, "--db", db}), 1);
    QVERIFY2(m_err.contains("already holds"), qPrintable(m_err));

    // The server goes on with the log: the copy counts the rest of it as the file would.
    const QByteArray finished = started() + "\n" + kill("Cy", "Zoé", "awp") + "\n"
        + kill("Cy", "Bo", "awp") + "\n" + closed();
    for (const QString &database : {target, db}) {
        QVERIFY(TestFiles::write(logs + "/L2.log", finished));
        QCOMPARE(run({"--update", "--logs", logs, "--db", database, "--host", "hlds1"}), 0);
        QVERIFY2(m_out.startsWith("1 files (1 finished and deleted), 2 lines, 1 events"),
                 qPrintable(m_out));
    }
    QCOMPARE(run({"--print", "--db", db}), 0);
    const QString continued = m_out;
    QCOMPARE(run({"--print", "--db", target}), 0);
    QCOMPARE(m_out, continued);
}

QTEST_GUILESS_MAIN(TestTolvaneCommandLine)
#include "test_tolvanecommandline.moc"
