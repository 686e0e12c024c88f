// SPDX-FileCopyrightText: 2026 The Counter-Strike tools developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/testsupport/testfiles.h"
#include "stats/analysis/rankplayers.h"
#include "stats/store/datastats.h"
#include "stats/store/rankingsource.h"
#include "stats/tests/statstestsupport.h"

#include <QSqlError>

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

DataStats::Counters score(int kills, int totalClass)
{
    DataStats::Counters c {};
    c[StatsColumns::Kills - StatsColumns::FirstCounter] = kills;
    c[StatsColumns::TotalClass - StatsColumns::FirstCounter] = totalClass;
    return c;
}

QStringList column(QAbstractItemModel *model, int c)
{
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, c).data().toString();
    return values;
}

} // namespace

Q_DECLARE_METATYPE(Failure::Kind)

class TestDataStats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void createsTheSchemaOnFirstUse();
    void newRowsStartAtZero();
    void matchesColumnNamesWithoutCase_data();
    void matchesColumnNamesWithoutCase();
    void ranksByScoreWithDistinctPlaces_data();
    void ranksByScoreWithDistinctPlaces();
    void countsWaitingForTheRankingReachTheRows_data();
    void countsWaitingForTheRankingReachTheRows();
    void recordSourcesFollowTheirOrder();
    void closedRecordSetsReadAfresh();
    void clearEmptiesTheTable();
    void reportsAnUnopenableFile();
    void failuresSayTheirKind_data();
    void failuresSayTheirKind();
    void readOnlyCreatesNothing_data();
    void readOnlyCreatesNothing();
    void remembersFileProgress();
    void mendsRowsWhoseNamesFoldAlike_data();
    void mendsRowsWhoseNamesFoldAlike();
    void refusesDuplicateRows();
    void keepsTheEmptyNameAsAName();
    void keysSurviveVacuum();

private:
    bool onServer() const { return m_databases->onServer(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatsTest::TestDatabases> m_databases;
    QString m_location; // a new empty database for each test
};

void TestDataStats::initTestCase_data()
{
    StatsTest::TestDatabases::addEngines();
}

void TestDataStats::init()
{
    QFETCH_GLOBAL(QString, engine);
    m_dir = std::make_unique<QTemporaryDir>();
    m_databases = std::make_unique<StatsTest::TestDatabases>(engine, m_dir->path());
    if (onServer() && !StatsTest::TestDatabases::serverGiven())
        QSKIP(StatsTest::TestDatabases::notGiven());
    m_location = m_databases->create("Stats");
    QVERIFY2(!m_location.isEmpty(), qPrintable(m_databases->errorString()));
}

void TestDataStats::cleanup()
{
    m_databases.reset();
    m_dir.reset();
}

void TestDataStats::createsTheSchemaOnFirstUse()
{
    const QString path = onServer() ? m_location : m_dir->filePath("sub/folder/Stats.db");
    {
        DataStats store;
        const Result<> opened = store.open(path);
        QVERIFY2(opened, qPrintable(opened.reason()));
        QCOMPARE(StatsTest::rowCount(store), 0);
        QVERIFY(StatsTest::addToPlayer(store, "Neo", {}));
    }
    DataStats again;
    QVERIFY(again.open(path));
    QCOMPARE(StatsTest::rowCount(again), 1);
    for (const QString source : {"Stats", "Class", "Class2"}) {
        QSqlQuery query(again.database());
        QVERIFY(query.exec("SELECT * FROM \"" + source + "\""));
        const QSqlRecord record = query.record();
        QCOMPARE(record.count(), 33);
        for (int c = 0; c < 33; ++c)
            QCOMPARE(record.fieldName(c), QString::fromUtf8(StatsColumns::names[std::size_t(c)]));
    }
}

void TestDataStats::newRowsStartAtZero()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QSqlQuery query(store.database());
    QVERIFY(query.exec("INSERT INTO \"Stats\" (\"Nom\", \"Kills\", \"Deaths\", \"TotalClass\") "
                       "VALUES ('A', 0, 0, 0)"));
    const QVariantMap values = StatsTest::row(store, "A");
    QCOMPARE(values.size(), 33);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() != "Nom")
            QCOMPARE(it.value().toInt(), 0);
    }
}

void TestDataStats::matchesColumnNamesWithoutCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("couteau") << "couteau" << 27;
    QTest::newRow("place") << "place" << 0;
    QTest::newRow("exact") << "TotalClass" << 4;
    QTest::newRow("accented") << "BombeDesamocée" << 32;
    QTest::newRow("unknown") << "famas" << -1;
}

void TestDataStats::matchesColumnNamesWithoutCase()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(StatsColumns::indexOf(name.toStdString()), index);
}

void TestDataStats::ranksByScoreWithDistinctPlaces_data()
{
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<QStringList>("names"); // P0, P1... when empty
    QTest::addColumn<QList<int>>("places");
    QTest::newRow("three scores") << QList<int> {5, -2, 0} << QStringList {}
                                  << QList<int> {1, 3, 2};
    QTest::newRow("ties go by name")
        << QList<int> {1, 3, 1, 1} << QStringList {} << QList<int> {2, 1, 3, 4};
    // Byte for byte, whatever the language of the machine or of the server: capitals first,
    // accented letters after every ASCII one.
    QTest::newRow("ties by the bytes of the names")
        << QList<int> {2, 2, 2, 2, 2} << QStringList {"élan", "Zed", "eve", "a b", "ab"}
        << QList<int> {5, 1, 4, 2, 3};
    QTest::newRow("one row") << QList<int> {-7} << QStringList {} << QList<int> {1};
    QTest::newRow("empty table") << QList<int> {} << QStringList {} << QList<int> {};
}

void TestDataStats::ranksByScoreWithDistinctPlaces()
{
    QFETCH(QList<int>, scores);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, places);
    DataStats store;
    QVERIFY(store.open(m_location));
    auto name = [&names](int i) {
        return names.isEmpty() ? QString("P%1").arg(i) : names[i];
    };
    for (int i = 0; i < scores.size(); ++i)
        QVERIFY(StatsTest::addToPlayer(store, name(i), score(0, scores[i])));
    QVERIFY(RankPlayers(store));
    for (int i = 0; i < scores.size(); ++i)
        QCOMPARE(StatsTest::row(store, name(i)).value("Place").toInt(), places[i]);
}

void TestDataStats::countsWaitingForTheRankingReachTheRows_data()
{
    // Two batches of a run: players [first, first + count) of each raised by one kill (the
    // first batch) or two (the second), the second committed or rolled back; then the run ranks,
    // or stops and the next writer mends.
    QTest::addColumn<QList<int>>("batches"); // first, count, first, count
    QTest::addColumn<bool>("secondCommits");
    QTest::addColumn<bool>("ranked");
    QTest::newRow("new and known players in one batch") << QList<int> {0, 3, 2, 3} << true << true;
    QTest::newRow("more players than one statement carries")
        << QList<int> {0, 4001, 3999, 4003} << true << true;
    QTest::newRow("a batch rolled back adds nothing") << QList<int> {0, 3, 1, 4} << false << true;
    QTest::newRow("a run that stopped before ranking, the next writer mends")
        << QList<int> {0, 3, 2, 3} << true << false;
    QTest::newRow("stopped after a rollback") << QList<int> {0, 5, 3, 4} << false << false;
}

void TestDataStats::countsWaitingForTheRankingReachTheRows()
{
    QFETCH(QList<int>, batches);
    QFETCH(bool, secondCommits);
    QFETCH(bool, ranked);
    QMap<QString, int> kills;
    {
        DataStats store;
        QVERIFY(store.open(m_location));
        QVERIFY(store.lockWriter(std::chrono::milliseconds(0)));
        store.setCountsWaitForRanking(true);
        for (int b = 0; b < 2; ++b) {
            std::vector<QByteArray> names;
            std::vector<DataStats::Counts> counts(std::size_t(batches[2 * b + 1]));
            for (int i = 0; i < batches[2 * b + 1]; ++i) {
                const int player = batches[2 * b] + i;
                names.push_back(QStringLiteral("P%1").arg(player).toUtf8());
                counts[std::size_t(i)][StatsColumns::Kills - StatsColumns::FirstCounter] = b + 1;
                counts[std::size_t(i)][StatsColumns::TotalClass - StatsColumns::FirstCounter] =
                    player % 7;
                if (b == 0 || secondCommits)
                    kills[QString::fromUtf8(names.back())] += b + 1;
            }
            std::vector<QByteArray> folded;
            for (const QByteArray &name : names)
                folded.push_back(name.toLower());
            std::vector<DataStats::PlayerDelta> deltas;
            for (std::size_t i = 0; i < names.size(); ++i)
                deltas.push_back({names[i], folded[i], &counts[i]});
            QVERIFY(store.beginTransaction());
            QVERIFY(store.addToPlayers(deltas));
            if (b == 0 || secondCommits)
                QVERIFY(store.commit());
            else
                store.rollback();
        }
        if (ranked) {
            QVERIFY(store.beginTransaction());
            QVERIFY(RankPlayers(store));
            QVERIFY(store.commit());
        }
    }
    DataStats next;
    QVERIFY(next.open(m_location));
    QVERIFY(next.lockWriter(std::chrono::milliseconds(0)));
    QVERIFY(next.mendPlayers());
    QVERIFY(next.beginTransaction());
    QVERIFY(RankPlayers(next));
    QVERIFY(next.commit());
    QMap<QString, int> stored;
    QSqlQuery query(next.database());
    QVERIFY(query.exec(R"(SELECT "Nom", "Kills", "Place" FROM "Stats" ORDER BY "TotalClass" DESC, )"
                       R"("Nom")"));
    int place = 0;
    while (query.next()) {
        stored[query.value(0).toString()] = query.value(1).toInt();
        QCOMPARE(query.value(2).toInt(), ++place);
    }
    QCOMPARE(stored, kills);
    // Every key has its row, and nothing waits any more.
    QVERIFY(query.exec(R"(SELECT COUNT(*) FROM "Players")") && query.next());
    QCOMPARE(query.value(0).toInt(), kills.size());
}

void TestDataStats::recordSourcesFollowTheirOrder()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QVERIFY(StatsTest::addToPlayer(store, "Few", score(1, 3)));
    QVERIFY(StatsTest::addToPlayer(store, "Many", score(9, -1)));
    QVERIFY(StatsTest::addToPlayer(store, "Some", score(4, 0)));
    QVERIFY(RankPlayers(store));
    QCOMPARE(column(store.recordSource("Class2"), 1), (QStringList {"Few", "Some", "Many"}));
    QCOMPARE(column(store.recordSource("class"), 1), (QStringList {"Many", "Some", "Few"}));
    QCOMPARE(store.recordSource("Class2")->headerData(32, Qt::Horizontal).toString(),
             "BombeDesamocée");
    QCOMPARE(store.recordSource("Stats"), nullptr);
}

void TestDataStats::closedRecordSetsReadAfresh()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QCOMPARE(store.recordSource("Class2")->rowCount(), 0);
    QVERIFY(StatsTest::addToPlayer(store, "Late", score(1, 1)));
    store.closeRecordSets();
    QCOMPARE(store.recordSource("Class2")->rowCount(), 1);
}

void TestDataStats::clearEmptiesTheTable()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QVERIFY(store.clearStats());
    for (int i = 0; i < 50; ++i)
        QVERIFY(StatsTest::addToPlayer(store, QString::number(i), score(i, i)));
    QVERIFY(store.setFileProgress("/logs/L1.log", {120, "digest", 120}));
    QVERIFY(store.clearStats());
    QCOMPARE(StatsTest::rowCount(store), 0);
    // A kept log is counted again from its start, and nobody keeps a key to a row that is gone.
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 0);
    QVERIFY(StatsTest::addToPlayer(store, "7", score(1, 1)));
    QCOMPARE(StatsTest::row(store, "7").value("Kills").toInt(), 1);
}

void TestDataStats::reportsAnUnopenableFile()
{
    if (onServer()) {
        // Nothing listens on port 1: the message names the server and the database, and never
        // the password.
        DataStats store;
        const Result<> opened = store.open("postgresql://tolvane:secret@127.0.0.1:1/ranking");
        QVERIFY(!opened);
        for (const char *named : {"127.0.0.1:1", "database ranking"})
            QVERIFY2(opened.reason().contains(named), qPrintable(opened.reason()));
        QVERIFY(!opened.reason().contains("secret"));
        QCOMPARE(opened.failure().kind(), Failure::Kind::Unreachable);
        QVERIFY(!store.isOpen());
        return;
    }
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("Stats.db"));
    DataStats store;
    const Result<> opened = store.open(dir.filePath("Stats.db"));
    QVERIFY(!opened);
    QVERIFY2(opened.reason().contains("Stats.db"), qPrintable(opened.reason()));
    QVERIFY(!store.isOpen());

    QVERIFY(TestFiles::write(dir.filePath("junk.db"), QByteArray(4096, 'x')));
    DataStats junk;
    const Result<> junkOpened = junk.open(dir.filePath("junk.db"));
    QVERIFY(!junkOpened);
    QVERIFY(junkOpened.reason().contains("junk.db"));
    QCOMPARE(junkOpened.failure().kind(), Failure::Kind::Corrupt);
}

void TestDataStats::failuresSayTheirKind_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<Failure::Kind>("kind");
    QTest::newRow("a write where only reading is allowed")
        << "read only" << Failure::Kind::ReadOnly;
    QTest::newRow("another connection keeps writing") << "busy" << Failure::Kind::Busy;
}

void TestDataStats::failuresSayTheirKind()
{
    QFETCH(QString, cause);
    QFETCH(Failure::Kind, kind);
    {
        DataStats store;
        QVERIFY(store.open(m_location));
        QVERIFY(StatsTest::addToPlayer(store, "Neo", {}));
    }
    DataStats store;
    QVERIFY(store.open(m_location,
                       cause == "read only" ? DataStats::Access::ReadOnly
                                            : DataStats::Access::ReadWrite));
    DataStats other;
    QVERIFY(other.open(m_location));
    if (cause == "busy") {
        // The other connection holds Neo's row in a transaction it does not end.
        QVERIFY(other.beginTransaction());
        QVERIFY(StatsTest::addToPlayer(other, "Neo", {}));
        QVERIFY(store.setBusyTimeout(std::chrono::milliseconds(100)));
    }
    Result<> written = store.beginTransaction();
    if (written) {
        const Result<QString> added = StatsTest::addToPlayer(store, "Neo", {});
        written = added ? store.commit() : Result<>::failure(added.failure());
    }
    QVERIFY(!written);
    QVERIFY2(written.failure().kind() == kind, qPrintable(written.reason()));
    QVERIFY2(written.reason().contains(store.path()), qPrintable(written.reason()));
    store.rollback();
    other.rollback();
}

void TestDataStats::readOnlyCreatesNothing_data()
{
    QTest::addColumn<QString>("location"); // "{new}": the test's own new database
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<Failure::Kind>("kind");
    QTest::newRow("missing file") << "missing/folder/Stats.db" << true << "does not exist"
                                  << Failure::Kind::Unreachable;
    QTest::newRow("another kind of address")
        << "mysql://host/db" << false << "PostgreSQL" << Failure::Kind::Other;
    QTest::newRow("new database") << "{new}" << true << "does not exist"
                                  << Failure::Kind::Unreachable;
}

void TestDataStats::readOnlyCreatesNothing()
{
    QFETCH(QString, location);
    QFETCH(bool, writable);
    QFETCH(QString, reason);
    QFETCH(Failure::Kind, kind);
    if (location == "{new}" && !onServer())
        QSKIP("a new SQLite database is a missing file");
    QTemporaryDir dir;
    const QString path = location == "{new}" ? m_location
        : location.contains("://")           ? location
                                             : dir.filePath(location);
    // A relative folder "mysql:" would land in the working folder: make it the test's own.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    for (const auto access : {DataStats::Access::ReadOnly, DataStats::Access::ReadWrite}) {
        DataStats store;
        if (onServer() && access == DataStats::Access::ReadOnly) {
            // Nothing left on the server either: no table, no view.
            DataStats reader;
            QVERIFY(!reader.open(path, access));
        }
        const Result<> opened = store.open(path, access);
        if (access == DataStats::Access::ReadWrite && writable) {
            QVERIFY(opened);
            continue;
        }
        QVERIFY(!opened);
        QVERIFY2(opened.reason().contains(reason), qPrintable(opened.reason()));
        QCOMPARE(opened.failure().kind(), kind);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
}

void TestDataStats::remembersFileProgress()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 0);
    QVERIFY(store.setFileProgress("/logs/L1.log", {120, "digest", 120}));
    QVERIFY(store.setFileProgress("/logs/L1.log", {240, "digest2", 240}));
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 240);
    QCOMPARE(store.fileProgress("/logs/L1.log")->headDigest, QByteArray("digest2"));
    // Another machine's server writes a log of the same name: its record is its own.
    store.setHost("other-server");
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 0);
    QVERIFY(store.setFileProgress("/logs/L1.log", {60, "digest3", 60}));
    QVERIFY(store.removeFileProgress("/logs/L1.log"));
    store.setHost(DataStats().host());
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 240);
    QVERIFY(store.removeFileProgress("/logs/L1.log"));
    QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 0);
}

namespace {

/// A database as older versions left it, rows in the given order: in a file, table Stats and the
/// progress of one log, of a time when one machine counted into it; on a server, rows that some
/// other program wrote, without their keys.
bool writeLegacyDatabase(const QString &location, bool onServer,
                         const QList<std::pair<QString, int>> &rows)
{
    auto insertRows = [&rows](QSqlQuery &query) {
        bool ok = true;
        for (const auto &[nom, kills] : rows) {
            query.prepare("INSERT INTO \"Stats\" (\"Nom\", \"Kills\", \"TotalClass\", "
                          "\"Couteau\") VALUES (?, ?, ?, 1)");
            query.addBindValue(nom);
            query.addBindValue(kills);
            query.addBindValue(kills);
            ok = ok && query.exec();
        }
        return ok;
    };
    if (onServer) {
        DataStats store;
        if (!store.open(location))
            return false;
        QSqlQuery query(store.database());
        return insertRows(query);
    }
    QStringList columns;
    for (int c = 0; c < StatsColumns::Count; ++c) {
        columns << StatsColumns::quoted(c)
                + (c == StatsColumns::Nom ? " TEXT" : " INTEGER NOT NULL DEFAULT 0");
    }
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "legacy");
        db.setDatabaseName(location);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec("CREATE TABLE Stats (" + columns.join(", ") + ")");
        ok = ok && insertRows(query);
        ok = ok
            && query.exec("CREATE TABLE LogProgress (File TEXT PRIMARY KEY, ByteOffset INTEGER "
                          "NOT NULL, HeadDigest BLOB NOT NULL, HeadLength INTEGER NOT NULL)")
            && query.exec("INSERT INTO LogProgress VALUES ('/logs/L1.log', 120, 'digest', 120)");
        db.close();
    }
    QSqlDatabase::removeDatabase("legacy");
    return ok;
}

} // namespace

void TestDataStats::mendsRowsWhoseNamesFoldAlike_data()
{
    using Rows = QList<std::pair<QString, int>>;
    QTest::addColumn<Rows>("legacy");
    QTest::addColumn<Rows>("mended");
    QTest::addColumn<int>("merged");
    QTest::newRow("nothing to merge")
        << Rows {{"Neo", 1}, {"Trin", 2}} << Rows {{"Neo", 1}, {"Trin", 2}} << 0;
    QTest::newRow("letter case, into the oldest row")
        << Rows {{"dup", 1}, {"Neo", 5}, {"DUP", 2}, {"Dup", 4}} << Rows {{"dup", 7}, {"Neo", 5}}
        << 2;
    QTest::newRow("the very same name twice, as two racing runs left it (a file's case)")
        << Rows {{"Neo", 1}, {"Neo", 2}} << Rows {{"Neo", 3}} << 1;
    QTest::newRow("other alphabets")
        << Rows {{"Дуст", 1}, {"дУСТ", 1}, {"Élodie", 1}, {"éLODIE", 1}}
        << Rows {{"Дуст", 2}, {"Élodie", 2}} << 2;
    QTest::newRow("empty table") << Rows {} << Rows {} << 0;
    QTest::newRow("the empty name")
        << Rows {{"", 1}, {"Neo", 2}} << Rows {{"", 1}, {"Neo", 2}} << 0;
    QTest::newRow("the empty name twice (a file's case)")
        << Rows {{"", 1}, {"Neo", 2}, {"", 3}} << Rows {{"", 4}, {"Neo", 2}} << 1;
}

void TestDataStats::mendsRowsWhoseNamesFoldAlike()
{
    using Rows = QList<std::pair<QString, int>>;
    QFETCH(Rows, legacy);
    QFETCH(Rows, mended);
    QFETCH(int, merged);
    // A server's table has a unique name from its start.
    if (onServer() && QString(QTest::currentDataTag()).contains("a file's case"))
        QSKIP("a file's case");
    QVERIFY(writeLegacyDatabase(m_location, onServer(), legacy));
    DataStats store;
    const Result<> opened = store.open(m_location);
    QVERIFY2(opened, qPrintable(opened.reason()));
    QCOMPARE(store.mergedOnOpen(), merged);
    // The progress recorded by one machine stays this machine's.
    if (!onServer())
        QCOMPARE(store.fileProgress("/logs/L1.log")->offset, 120);
    QCOMPARE(StatsTest::rowCount(store), int(mended.size()));
    for (const auto &[nom, kills] : mended) {
        const QVariantMap row = StatsTest::row(store, nom);
        QCOMPARE(row.value("Kills").toInt(), kills);
        QCOMPARE(row.value("TotalClass").toInt(), kills);
        // Every counter is added, not only the ones the ranking reads.
        const int rows = int(std::count_if(legacy.cbegin(), legacy.cend(), [&](const auto &r) {
            return r.first.toCaseFolded() == nom.toCaseFolded();
        }));
        QCOMPARE(row.value("Couteau").toInt(), rows);
    }
    // The next counts find the kept row, under any spelling.
    for (const auto &[nom, kills] : mended)
        QCOMPARE(*StatsTest::addToPlayer(store, nom.toUpper(), score(1, 1)), nom);
    QCOMPARE(StatsTest::rowCount(store), int(mended.size()));
}

void TestDataStats::refusesDuplicateRows()
{
    DataStats store;
    QVERIFY(store.open(m_location));
    QVERIFY(StatsTest::addToPlayer(store, "Neo", score(1, 1)));
    QSqlQuery query(store.database());
    QVERIFY(!query.exec("INSERT INTO \"Stats\" (\"Nom\") VALUES ('Neo')"));
    QVERIFY(!query.exec("INSERT INTO \"Players\" (\"Folded\", \"Nom\") VALUES ('neo', 'NEO')"));
    QCOMPARE(StatsTest::rowCount(store), 1);
}

void TestDataStats::keepsTheEmptyNameAsAName()
{
    // A name the clean-up empties is a name like any other: one row, found again, never NULL,
    // however the caller spells the empty text.
    DataStats store;
    QVERIFY(store.open(m_location));
    for (const QString &nom : {QString(), QStringLiteral(""), QString().toUpper()}) {
        const Result<QString> stored = StatsTest::addToPlayer(store, nom, score(1, 1));
        QVERIFY2(stored, qPrintable(stored.reason()));
        QVERIFY(stored->isEmpty());
    }
    QCOMPARE(StatsTest::rowCount(store), 1);
    QCOMPARE(StatsTest::row(store, "").value("Kills").toInt(), 3);
    QSqlQuery query(store.database());
    QVERIFY(query.exec("SELECT COUNT(*) FROM \"Players\" WHERE \"Folded\" = '' AND \"Nom\" = ''"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

void TestDataStats::keysSurviveVacuum()
{
    const QString path = m_location;
    {
        DataStats store;
        QVERIFY(store.open(path));
        for (const char *nom : {"Ann", "Bob", "Cy", "Dee"})
            QVERIFY(StatsTest::addToPlayer(store, nom, score(1, 2)));
        QSqlQuery query(store.database());
        QVERIFY(query.exec("DELETE FROM \"Stats\" WHERE \"Nom\" = 'Ann'"));
        QVERIFY(query.exec("DELETE FROM \"Players\" WHERE \"Nom\" = 'Ann'"));
        QVERIFY(RankPlayers(store));
        // May renumber the rowids of Stats, which has no integer primary key.
        QVERIFY(query.exec("VACUUM"));
    }
    DataStats store;
    QVERIFY(store.open(path));
    QCOMPARE(*StatsTest::addToPlayer(store, "cy", score(1, 0)), QString("Cy"));
    QCOMPARE(StatsTest::rowCount(store), 3);
    QCOMPARE(StatsTest::row(store, "Cy").value("Kills").toInt(), 2);
    QVERIFY(RankPlayers(store));
    QCOMPARE(column(store.recordSource("Class2"), 1), (QStringList {"Bob", "Cy", "Dee"}));
}

QTEST_GUILESS_MAIN(TestDataStats)
#include "test_datastats.moc"
