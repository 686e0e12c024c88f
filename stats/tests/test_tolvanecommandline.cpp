// SPDX-FileCopyrightText: 2026 The Counter-Strike tools developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/settings/settingsstore.h"
#include "platform/testsupport/testfiles.h"
#include "stats/analysis/rankplayers.h"
#include "stats/cli/tolvanecommandline.h"
#include "stats/store/datastats.h"
#include "stats/store/postgresaddress.h"
#include "stats/store/statspaths.h"
#include "stats/store/tolvanesettings.h"
#include "stats/tests/statstestsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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
    void copiesTheProgressUnderTheHostGiven_data();
    void copiesTheProgressUnderTheHostGiven();
    void refusesAPasswordOnTheCommandLine_data();
    void refusesAPasswordOnTheCommandLine();
    void usesAPasswordKeptElsewhere();
    void tellsWhyAServerRefuses_data();
    void tellsWhyAServerRefuses();
    void keepsTheServersNoticesOffTheTerminal();
    void readsWithoutWritingIntoTheFolder_data();
    void readsWithoutWritingIntoTheFolder();
    void refusesALockFileThatIsNoPlainFile_data();
    void refusesALockFileThatIsNoPlainFile();
    void takesQtsOptionsOut_data();
    void takesQtsOptionsOut();

private:
    int run(const QStringList &arguments);
    /// Runs the tolvane program itself with \a arguments, its settings in the test's folder
    /// (programSettings()), until it ends, at most \a timeoutMs; \a environment sets
    /// ("NAME=value") or removes ("NAME") variables, and \a wrapper runs it through another
    /// program. Its output goes to m_out and m_err; -1 when it did not end by itself.
    int runProgram(const QStringList &arguments, const QStringList &environment = {},
                   const QStringList &wrapper = {}, int timeoutMs = 120000);
    /// What runProgram() starts: the program, or \a wrapper with the program behind it.
    std::unique_ptr<QProcess> startProgram(const QStringList &arguments,
                                           const QStringList &environment = {},
                                           const QStringList &wrapper = {});
    /// The settings the program reads and writes.
    SettingsStore programSettings() const;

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

std::unique_ptr<QProcess> TestTolvaneCommandLine::startProgram(const QStringList &arguments,
                                                               const QStringList &environment,
                                                               const QStringList &wrapper)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    for (const QString &variable : environment) {
        if (variable.contains('='))
            variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
        else
            variables.remove(variable);
    }
    process->setProcessEnvironment(variables);
    const QStringList command = wrapper + QStringList {TOLVANE_BINARY} + arguments;
    process->start(command.first(), command.mid(1));
    return process;
}

int TestTolvaneCommandLine::runProgram(const QStringList &arguments, const QStringList &environment,
                                       const QStringList &wrapper, int timeoutMs)
{
    const auto process = startProgram(arguments, environment, wrapper);
    const bool ended = process->waitForFinished(timeoutMs);
    if (!ended) {
        process->kill();
        process->waitForFinished();
    }
    m_out = QString::fromUtf8(process->readAllStandardOutput());
    m_err = QString::fromUtf8(process->readAllStandardError());
    return ended && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

SettingsStore TestTolvaneCommandLine::programSettings() const
{
    // Where the program's own QSettings keep application Tolvane under XDG_CONFIG_HOME.
    return SettingsStore(m_dir->filePath("config/Tolvane"));
}

int TestTolvaneCommandLine::run(const QStringList &arguments)
{
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return TolvaneCommandLine(*m_settings, out, err).run(TolvaneCommandLine::parse(arguments));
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
    QTest::newRow("listen") << QStringList {"--listen",    "27500",  "--allow",
                                            "127.0.0.1/1", "--logs", "l"}
                            << false << "l"
                            << "";
}

void TestTolvaneCommandLine::choosesTheWindows()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, windows);
    QFETCH(QString, logs);
    QFETCH(QString, db);
    const auto request = TolvaneCommandLine::parse(arguments);
    QCOMPARE(request && request->ask == CommandLine::Ask::Run && !request->command, windows);
    QCOMPARE(request && request->ask == CommandLine::Ask::Run ? request->logFolder : QString(),
             logs);
    QCOMPARE(request ? request->database : QString(), db);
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
    QTest::newRow("wide without print") << QStringList {"--update", "--wide"} << 2 << "--wide";
    // An address that names no database of ours must not become a folder named "mysql:".
    QTest::newRow("another kind of address to update")
        << QStringList {"--update", "--logs", "{dir}/logs", "--db", "mysql://host/db"} << 2
        << "address";
    QTest::newRow("another kind of address to print")
        << QStringList {"--print", "--db", "sqlite://user:hunter2@host:5432/db"} << 2 << "address";
    // Nothing listens on port 1: the logs stay.
    QTest::newRow("a server that cannot be reached")
        << QStringList {"--update", "--logs", "{dir}/logs", "--db",
                        "postgresql://tolvane@127.0.0.1:1/ranking"}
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
    // A failure is told in one line, with a hint for a wrong command line; never with the
    // whole help.
    if (exitCode != 0) {
        QVERIFY2(!m_err.contains("Usage:"), qPrintable(m_err));
        QVERIFY2(m_err.count('\n') <= 2, qPrintable(m_err));
    }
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
    QVERIFY2(QRegularExpression("^1 file \\(1 finished and deleted\\), 6 lines, 3 events, "
                                "1 malformed line skipped, 3 players, [0-9.]+ s\n$")
                 .match(m_out)
                 .hasMatch(),
             qPrintable(m_out));

    // By default what a player looks at, under the words a player knows.
    QCOMPARE(run({"--print", "--db", db}), 0);
    QStringList lines = m_out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "Place  Name       Kills  Deaths  Score");
    // Equal scores keep the order the players first appeared in.
    QCOMPARE(lines[1], "    1  Alexandre      1       0      1");
    QCOMPARE(lines[2], "    2  Bo             2       1      1");
    QCOMPARE(lines[3], "    3  Cy             0       2     -2");

    QCOMPARE(run({"--print", "--by", "kills", "--db", db}), 0);
    QVERIFY(m_out.split('\n')[1].contains("Bo"));
    QVERIFY(m_out.split('\n')[3].contains("Cy"));

    // Every counter, under the keys of the JSON.
    QCOMPARE(run({"--print", "--wide", "--db", db}), 0);
    lines = m_out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith("place  name       kills  deaths  score  usp  glock18  deagle"),
             qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith("  bombs_planted  bombs_defused"));
    QVERIFY(lines[1].startsWith("    1  Alexandre      1       0      1"));
    QCOMPARE(lines[1].split(' ', Qt::SkipEmptyParts).size(), 33);

    // A name longer than a terminal's line is cut, and the line fits 100 columns.
    const QByteArray longName(150, 'W');
    QVERIFY(TestFiles::write(logs + "/L2.log", log({kill(longName, "Bo", "awp")})));
    QCOMPARE(run({"--update", "--logs", logs, "--db", db}), 0);
    QCOMPARE(run({"--print", "--db", db}), 0);
    lines = m_out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 100, qPrintable(line));
    QVERIFY2(m_out.contains(QString(70, 'W') + QChar(0x2026) + "      1"), qPrintable(m_out));
    QCOMPARE(run({"--print", "--wide", "--db", db}), 0);
    QVERIFY(m_out.contains(longName));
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

    // A shared database: its address is kept, and the machine's name too.
    QCOMPARE(run({"--store", "--db", "postgresql://tolvane@stats.lan/ranking?sslmode=require",
                  "--host", "hlds2"}),
             0);
    QCOMPARE(StatsPaths(*m_settings).databasePath(),
             "postgresql://tolvane@stats.lan/ranking?sslmode=require");
    QCOMPARE(StatsPaths(*m_settings).host(), "hlds2");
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
            QVERIFY(StatsTest::addToPlayer(store, nom, {}));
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
    // One of a thing is said in the singular.
    QVERIFY2(m_out.contains("copied 4 players, 4 player keys and 1 log progress record from"),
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
        QVERIFY2(m_out.startsWith("1 file (1 finished and deleted), 2 lines, 1 event,"),
                 qPrintable(m_out));
    }
    QCOMPARE(run({"--print", "--db", db}), 0);
    const QString continued = m_out;
    QCOMPARE(run({"--print", "--db", target}), 0);
    QCOMPARE(m_out, continued);
}

void TestTolvaneCommandLine::copiesTheProgressUnderTheHostGiven_data()
{
    QTest::addColumn<QStringList>("countHost"); // given to the runs on the database file
    QTest::addColumn<QStringList>("copyHost"); // given to --copy-to
    QTest::addColumn<QStringList>("laterHost"); // given to the runs on the copy
    QTest::addColumn<QString>("storedUnder"); // "{machine}": this machine's id
    QTest::newRow("a host given to the copy and to the runs on it")
        << QStringList {} << QStringList {"--host", "hlds7"} << QStringList {"--host", "hlds7"}
        << "hlds7";
    QTest::newRow("the host the file was counted under")
        << QStringList {"--host", "hlds3"} << QStringList {} << QStringList {"--host", "hlds3"}
        << "hlds3";
    QTest::newRow("this machine's id throughout")
        << QStringList {} << QStringList {} << QStringList {} << "{machine}";
}

void TestTolvaneCommandLine::copiesTheProgressUnderTheHostGiven()
{
    QFETCH(QStringList, countHost);
    QFETCH(QStringList, copyHost);
    QFETCH(QStringList, laterHost);
    QFETCH(QString, storedUnder);
    if (!TestDatabases::serverGiven())
        QSKIP(TestDatabases::notGiven());
    TestDatabases server("PostgreSQL", m_dir->path());
    const QString target = server.create("hosted");
    QVERIFY2(!target.isEmpty(), qPrintable(server.errorString()));
    storedUnder.replace("{machine}", StatsPaths(*m_settings).host());

    // Six logs, three of them still being written: each half of those is counted by its own run.
    QList<QByteArray> firstHalves;
    QList<QByteArray> secondHalves;
    for (int f = 0; f < 6; ++f) {
        const QByteArray a = "P" + QByteArray::number(f);
        const QByteArray b = "Q" + QByteArray::number(f % 4);
        firstHalves << started() + "\n" + kill(a, b, "awp") + "\n" + kill(b, a, "ak47") + "\n";
        secondHalves << kill(a, b, "knife") + "\n" + suicide(b) + "\n" + closed();
    }
    const QString logs = m_dir->filePath("logs");
    const QString whole = m_dir->filePath("whole");
    QVERIFY(QDir().mkpath(whole));
    for (int f = 0; f < 6; ++f) {
        const QString name = QString("/L%1.log").arg(f);
        QVERIFY(TestFiles::write(logs + name,
                                 f < 3 ? firstHalves[f] + secondHalves[f] : firstHalves[f]));
        QVERIFY(TestFiles::write(whole + name, firstHalves[f] + secondHalves[f]));
    }
    // What counting each event once gives.
    const QString reference = m_dir->filePath("reference.db");
    QCOMPARE(runProgram({"--update", "--logs", whole, "--db", reference}), 0);

    const QString local = m_dir->filePath("Stats.db");
    QVERIFY2(runProgram(QStringList {"--update", "--logs", logs, "--db", local} + countHost) == 0,
             qPrintable(m_err));
    QCOMPARE(QDir(logs).entryList(QDir::Files), (QStringList {"L3.log", "L4.log", "L5.log"}));
    QVERIFY2(runProgram(QStringList {"--copy-to", target, "--db", local} + copyHost) == 0,
             qPrintable(m_err));
    QVERIFY2(m_out.contains("3 log progress records"), qPrintable(m_out));
    // Said whenever the copy is made: the runs on it must count as that host.
    QVERIFY2(m_out.contains("stored under the host " + storedUnder + "\n")
                 || m_out.contains("stored under the host " + storedUnder + " ("),
             qPrintable(m_out));
    QCOMPARE(m_out.contains("--host " + storedUnder), !laterHost.isEmpty());

    for (int f = 3; f < 6; ++f)
        QVERIFY(
            TestFiles::write(logs + QString("/L%1.log").arg(f), firstHalves[f] + secondHalves[f]));
    QVERIFY2(runProgram(QStringList {"--update", "--logs", logs, "--db", target} + laterHost) == 0,
             qPrintable(m_err));
    QVERIFY(QDir(logs).isEmpty());
    DataStats want;
    QVERIFY(want.open(reference, DataStats::Access::ReadOnly));
    DataStats got;
    QVERIFY(got.open(target, DataStats::Access::ReadOnly));
    QCOMPARE(table(got), table(want));
}

void TestTolvaneCommandLine::refusesAPasswordOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString address = "postgresql://tolvane:hunter2@127.0.0.1:1/ranking";
    QTest::newRow("update") << QStringList {"--update", "--logs", "{dir}/logs", "--db", address};
    QTest::newRow("print") << QStringList {"--print", "--db", address};
    QTest::newRow("store") << QStringList {"--store", "--db", address, "--host", "hlds2"};
    QTest::newRow("listen") << QStringList {"--listen", "0",           "--allow", "127.0.0.1",
                                            "--logs",   "{dir}/spool", "--db",    address};
    QTest::newRow("serve") << QStringList {"--serve", "0", "--db", address};
    QTest::newRow("html") << QStringList {"--html", "{dir}/site", "--db", address};
    QTest::newRow("the windows") << QStringList {"--db", address};
    QTest::newRow("the target of a copy")
        << QStringList {"--copy-to", address, "--db", "{dir}/Stats.db"};
    QTest::newRow("a password parameter") << QStringList {
        "--print", "--db",
        "postgresql://tolvane@127.0.0.1:1/ranking?sslmode=disable&password=hunter2"};
    QTest::newRow("another spelling of the scheme")
        << QStringList {"--update", "--logs", "{dir}/logs", "--db",
                        "POSTGRES://tolvane:hunter2@127.0.0.1:1/ranking"};
}

void TestTolvaneCommandLine::refusesAPasswordOnTheCommandLine()
{
    QFETCH(QStringList, arguments);
    arguments.replaceInStrings("{dir}", m_dir->path());
    const QString kept = m_dir->filePath("logs/L1.log");
    QVERIFY(TestFiles::write(kept, log({kill("A", "B", "awp")})));
    // A run that went ahead would wait for requests or datagrams: it is ended after a while.
    QCOMPARE(runProgram(arguments, {}, {}, 20000), 2);
    for (const char *pointer : {"~/.pgpass", "PGPASSWORD", "command line"})
        QVERIFY2(m_err.contains(pointer), qPrintable(m_err));
    QVERIFY2(!(m_out + m_err).contains("hunter2"), qPrintable(m_out + m_err));
    QVERIFY(QFile::exists(kept));
    QStringList left = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.removeAll("settings");
    QCOMPARE(left, QStringList {"logs"});
}

void TestTolvaneCommandLine::usesAPasswordKeptElsewhere()
{
    if (!TestDatabases::serverGiven())
        QSKIP(TestDatabases::notGiven());
    TestDatabases server("PostgreSQL", m_dir->path());
    const QString target = server.create("kept");
    QVERIFY2(!target.isEmpty(), qPrintable(server.errorString()));
    const Result<PostgresAddress> given = PostgresAddress::parse(target);
    QVERIFY(given);
    const QString password =
        given->password().isEmpty() ? qEnvironmentVariable("PGPASSWORD") : given->password();
    const QString logs = m_dir->filePath("logs");

    // In the environment, where a service's own file or the caller puts it.
    QVERIFY(TestFiles::write(logs + "/L1.log", log({kill("A", "B", "awp")})));
    QVERIFY2(runProgram({"--update", "--logs", logs, "--db", target}, {"PGPASSWORD=" + password})
                 == 0,
             qPrintable(m_err));

    // In ~/.pgpass, for the address kept in the settings.
    const QString home = m_dir->filePath("home");
    QString escaped = password;
    escaped.replace("\\", "\\\\").replace(":", "\\:");
    QVERIFY(TestFiles::write(home + "/.pgpass", "*:*:*:*:" + escaped.toUtf8() + "\n"));
    QVERIFY(QFile::setPermissions(home + "/.pgpass", QFile::ReadOwner | QFile::WriteOwner));
    SettingsStore settings = programSettings();
    QVERIFY(StatsPaths(settings).setDatabasePath(target));
    QVERIFY(TestFiles::write(logs + "/L2.log", log({kill("A", "B", "awp")})));
    const QStringList pgpass {"PGPASSWORD", "HOME=" + home};
    QVERIFY2(runProgram({"--update", "--logs", logs}, pgpass) == 0, qPrintable(m_err));
    QCOMPARE(runProgram({"--print"}, pgpass), 0);
    QVERIFY2(m_out.contains(QRegularExpression("\n +1  A +2 ")), qPrintable(m_out));
}

void TestTolvaneCommandLine::tellsWhyAServerRefuses_data()
{
    QTest::addColumn<QString>("change"); // of the address of a database on the server
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("a wrong password") << "" << QStringList {"PGPASSWORD=not-the-password"}
                                      << QStringList {"login refused", "~/.pgpass", "PGPASSWORD"};
    QTest::newRow("no password at all")
        << "" << QStringList {"PGPASSWORD"} << QStringList {"login refused", "~/.pgpass"};
    QTest::newRow("a user the server does not know")
        << "user=nobody_of_ours" << QStringList {}
        << QStringList {"login refused", "nobody_of_ours"};
    QTest::newRow("a database that does not exist")
        << "database" << QStringList {} << QStringList {"no such database", "tolvane_missing"};
    QTest::newRow("a port nothing listens on")
        << "port" << QStringList {} << QStringList {"cannot reach", "127.0.0.1:1"};
}

void TestTolvaneCommandLine::tellsWhyAServerRefuses()
{
    QFETCH(QString, change);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, said);
    if (!TestDatabases::serverGiven())
        QSKIP(TestDatabases::notGiven());
    TestDatabases server("PostgreSQL", m_dir->path());
    QString address = server.create("refused");
    QVERIFY2(!address.isEmpty(), qPrintable(server.errorString()));
    const QString name = PostgresAddress::parse(address)->database();
    if (change == "database")
        address.replace(name, "tolvane_missing");
    else if (change == "port")
        address = "postgresql://tolvane@127.0.0.1:1/ranking";
    else if (!change.isEmpty())
        address += (address.contains('?') ? "&" : "?") + change;
    const QString kept = m_dir->filePath("logs/L1.log");
    QVERIFY(TestFiles::write(kept, log({kill("A", "B", "awp")})));
    QCOMPARE(
        runProgram({"--update", "--logs", m_dir->filePath("logs"), "--db", address}, environment),
        1);
    for (const QString &words : std::as_const(said))
        QVERIFY2(m_err.contains(words), qPrintable(m_err));
    if (!said.contains("cannot reach"))
        QVERIFY2(!m_err.contains("cannot reach"), qPrintable(m_err));
    // One line that says why, and nothing of the driver's or the server's own.
    QCOMPARE(m_err.count('\n'), 1);
    QVERIFY(QFile::exists(kept));
}

void TestTolvaneCommandLine::keepsTheServersNoticesOffTheTerminal()
{
    if (!TestDatabases::serverGiven())
        QSKIP(TestDatabases::notGiven());
    TestDatabases server("PostgreSQL", m_dir->path());
    const QString target = server.create("notices");
    QVERIFY2(!target.isEmpty(), qPrintable(server.errorString()));
    const QString logs = m_dir->filePath("logs");
    QVERIFY(TestFiles::write(logs + "/L1.log", log({kill("A", "B", "awp")})));
    QCOMPARE(runProgram({"--update", "--logs", logs, "--db", target}), 0);
    {
        // A database of an older version lacks a table: the schema's other statements find
        // theirs there, and the server says so in a notice each.
        DataStats store;
        QVERIFY(store.open(target));
        QVERIFY(QSqlQuery(store.database()).exec("DROP TABLE \"Meta\""));
    }
    QVERIFY(TestFiles::write(logs + "/L2.log", log({kill("A", "B", "awp")})));
    QCOMPARE(runProgram({"--update", "--logs", logs, "--db", target}), 0);
    QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
    QCOMPARE(runProgram({"--print", "--db", target}), 0);
    QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
}

void TestTolvaneCommandLine::readsWithoutWritingIntoTheFolder_data()
{
    QTest::addColumn<QString>("reader"); // how the folder is kept from being written
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("filesKept"); // the -wal and -shm files an update leaves
    for (const char *reader : {"a read-only mount", "another user"}) {
        for (const char *action : {"--print", "--html", "--serve"})
            QTest::addRow("%s, %s", action, reader) << reader << action << true;
    }
    QTest::newRow("--print, a read-only mount, a database without its files") << "a read-only mount"
                                                                              << "--print" << false;
}

void TestTolvaneCommandLine::readsWithoutWritingIntoTheFolder()
{
    QFETCH(QString, reader);
    QFETCH(QString, action);
    QFETCH(bool, filesKept);
    // The folder must be out of reach for writing to whoever reads: root writes everywhere,
    // so the program runs in a mount namespace of its own with the folder mounted read-only,
    // or as the account nobody, for which the folder is only readable.
    if (::geteuid() != 0)
        QFAIL("this test keeps a folder from being written by a read-only mount or another "
              "account, which takes root: run it as root (make test does)");
    const QString shared = m_dir->filePath("shared");
    const QString db = shared + "/Stats.db";
    const QString logs = m_dir->filePath("logs");
    QVERIFY(TestFiles::write(logs + "/L1.log", log({kill("Zoé", "Bo", "awp")})));
    QVERIFY2(runProgram({"--update", "--logs", logs, "--db", db}) == 0, qPrintable(m_err));
    if (!filesKept) {
        QVERIFY(QFile::remove(db + "-wal"));
        QVERIFY(QFile::remove(db + "-shm"));
    }
    const QString site = m_dir->filePath("site");
    QVERIFY(QDir().mkpath(site));
    QStringList wrapper;
    if (reader == "a read-only mount") {
        const QString script = "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"";
        wrapper = QStringList {"unshare", "--mount", "--propagation", "private",
                               "sh",      "-c",      script,          shared};
    } else {
        wrapper = QStringList {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        // Every folder on the way may be entered; the database's may be read, the pages'
        // written.
        for (const QString &folder : {m_dir->path(), shared})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(site).constData(), 0777) == 0);
    }
    // The mechanism itself must work, or the test would prove nothing.
    const auto probe = std::make_unique<QProcess>();
    probe->start(wrapper.first(),
                 wrapper.mid(1) + QStringList {"sh", "-c", "touch \"$0\"/probe", shared});
    const bool probed = probe->waitForFinished(30000);
    const QString refusal = QString::fromUtf8(probe->readAllStandardError());
    QVERIFY2(
        probed && probe->exitStatus() == QProcess::NormalExit && probe->exitCode() != 0,
        qPrintable("the folder could be written through " + wrapper.join(' ') + ": " + refusal));
    QVERIFY2(refusal.contains(reader == "another user" ? "Permission denied" : "Read-only"),
             qPrintable("the folder was kept from being written for another reason than the "
                        "one tested: "
                        + refusal));

    if (action == "--print") {
        const int status = runProgram({"--print", "--db", db}, {}, wrapper);
        if (!filesKept) {
            // Such a database can be read once the next update has left them.
            QCOMPARE(status, 1);
            for (const char *said : {"Stats.db-wal", "Stats.db-shm", "the next update"})
                QVERIFY2(m_err.contains(said), qPrintable(m_err));
            return;
        }
        QVERIFY2(status == 0, qPrintable(m_err));
        QVERIFY2(m_out.contains("Zoé"), qPrintable(m_out));
    } else if (action == "--html") {
        QVERIFY2(runProgram({"--html", site + "/pages", "--db", db}, {}, wrapper) == 0,
                 qPrintable(m_err));
        QVERIFY(TestFiles::read(site + "/pages/index.html").contains("Zoé"));
    } else {
        const auto server = startProgram({"--serve", "127.0.0.1:0", "--db", db}, {}, wrapper);
        QVERIFY(server->waitForStarted());
        const QRegularExpression serving("at http://127\\.0\\.0\\.1:(\\d+)/");
        QString said;
        while (!serving.match(said).hasMatch() && server->state() == QProcess::Running) {
            server->waitForReadyRead(1000);
            said += QString::fromUtf8(server->readAllStandardOutput());
        }
        QVERIFY2(serving.match(said).hasMatch(),
                 qPrintable(said + QString::fromUtf8(server->readAllStandardError())));
        QTcpSocket client;
        client.connectToHost("127.0.0.1", quint16(serving.match(said).captured(1).toUInt()));
        QVERIFY(client.waitForConnected(10000));
        client.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (client.state() == QAbstractSocket::ConnectedState && client.waitForReadyRead(10000))
            answer += client.readAll();
        answer += client.readAll();
        ::kill(pid_t(server->processId()), SIGTERM);
        server->waitForFinished(10000);
        const QByteArray errors = server->readAllStandardError();
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), (answer.left(300) + errors).constData());
        QVERIFY(answer.contains("Zoé"));
    }
    // Nothing was written beside the database.
    QVERIFY2(!QFile::exists(shared + "/probe"), "the folder was written");
}

void TestTolvaneCommandLine::refusesALockFileThatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("lock"); // "{db}": the database, "{spool}": the spool folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    const QStringList update {"--update", "--logs", "{logs}", "--db", "{db}"};
    const QStringList listen {"--listen", "127.0.0.1:0", "--allow", "127.0.0.1",
                              "--logs",   "{spool}",     "--db",    "{db}"};
    QTest::newRow("the writer's lock, a link to another file") << "{db}.lock"
                                                               << "link" << update;
    QTest::newRow("the writer's lock, a link to nowhere") << "{db}.lock"
                                                          << "dangling link" << update;
    QTest::newRow("the writer's lock, a named pipe") << "{db}.lock"
                                                     << "pipe" << update;
    QTest::newRow("the listener's lock, a link to another file") << "{spool}/tolvane-listen.lock"
                                                                 << "link" << listen;
}

void TestTolvaneCommandLine::refusesALockFileThatIsNoPlainFile()
{
    QFETCH(QString, lock);
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    const QString db = m_dir->filePath("Stats.db");
    const QString spool = m_dir->filePath("spool");
    const QString logs = m_dir->filePath("logs");
    QVERIFY(QDir().mkpath(spool));
    for (QString *text : {&lock}) {
        text->replace("{db}", db);
        text->replace("{spool}", spool);
    }
    arguments.replaceInStrings("{db}", db);
    arguments.replaceInStrings("{spool}", spool);
    arguments.replaceInStrings("{logs}", logs);
    // Another file of the same user, which a run must never write into.
    const QString other = m_dir->filePath("notes.txt");
    const QByteArray notes = "the only copy of something that matters\n";
    QVERIFY(TestFiles::write(other, notes));
    if (kind == "link")
        QVERIFY(QFile::link(other, lock));
    else if (kind == "dangling link")
        QVERIFY(QFile::link(m_dir->filePath("created-through-the-link"), lock));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    const QString kept = logs + "/L1.log";
    QVERIFY(TestFiles::write(kept, log({kill("A", "B", "awp")})));

    QCOMPARE(runProgram(arguments, {}, {}, 30000), 1);
    QVERIFY2(m_err.contains(QDir::toNativeSeparators(lock)), qPrintable(m_err));
    QVERIFY2(m_err.contains(kind == "pipe" ? "not a plain file" : "symbolic link"),
             qPrintable(m_err));
    QCOMPARE(TestFiles::read(other), notes);
    QVERIFY(!QFile::exists(m_dir->filePath("created-through-the-link")));
    QVERIFY(QFile::exists(kept));
}

void TestTolvaneCommandLine::takesQtsOptionsOut_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on standard output, else on standard error

    // They belong to the windows, which Qt gives them to, as in the two other programs.
    QTest::newRow("the version") << QStringList {"-platform", "offscreen", "--version", "-reverse"}
                                 << 0 << "tolvane " PROJECT_VERSION "\n";
    QTest::newRow("a print") << QStringList {"--print", "--style=fusion",
                                             "--db",    "{dir}/missing/Stats.db",
                                             "-style",  "fusion"}
                             << 1 << "does not exist";
    QTest::newRow("a mistyped option among them")
        << QStringList {"-style", "fusion", "--prnt"} << 2
        << "tolvane: unknown option --prnt\nTry 'tolvane --help' for more information.\n";
}

void TestTolvaneCommandLine::takesQtsOptionsOut()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    arguments.replaceInStrings("{dir}", m_dir->path());
    QCOMPARE(runProgram(arguments), exitCode);
    QVERIFY2((exitCode == 0 ? m_out : m_err).contains(said), qPrintable(m_out + m_err));
}

QTEST_GUILESS_MAIN(TestTolvaneCommandLine)
#include "test_tolvanecommandline.moc"
