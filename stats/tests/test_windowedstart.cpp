// SPDX-FileCopyrightText: 2026 The Counter-Strike tools developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/settings/overlaysettings.h"
#include "platform/settings/settingsstore.h"
#include "platform/testsupport/scripteddialogs.h"
#include "stats/store/datastats.h"
#include "stats/store/statspaths.h"
#include "stats/store/tolvanesettings.h"
#include "stats/tests/tolvanetestbed.h"
#include "stats/ui/affiche.h"
#include "stats/ui/windowedstart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class TestWindowedStart : public QObject
{
    Q_OBJECT

private slots:
    void firstStartAsksForTheLogFolderOnce_data();
    void firstStartAsksForTheLogFolderOnce();
    void knownLogFolderIsNotAskedFor();
    void databaseThatCannotBeOpenedIsNamed_data();
    void databaseThatCannotBeOpenedIsNamed();
    void updateAsksAgainForAFolderNeverChosen_data();
    void updateAsksAgainForAFolderNeverChosen();
};

void TestWindowedStart::firstStartAsksForTheLogFolderOnce_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("asksOnSecondStart");

    QTest::newRow("folder chosen") << true << 0;
    QTest::newRow("chooser cancelled") << false << 1;
}

void TestWindowedStart::firstStartAsksForTheLogFolderOnce()
{
    QFETCH(bool, chosen);
    QFETCH(int, asksOnSecondStart);

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings"));
    QVERIFY(StatsPaths(settings).setDatabasePath(dir.filePath("Stats.db")));
    const QString logs = dir.filePath("logs");

    {
        ScriptedDialogs dialogs;
        dialogs.folderAnswer = chosen ? logs : QString();
        DataStats store;
        QVERIFY(WindowedStart::prepare(settings, dialogs, store));
        QCOMPARE(dialogs.kinds(), QStringList {"folder"});
        QVERIFY(store.isOpen());
        QCOMPARE(StatsPaths(settings).logFolder().isEmpty(), !chosen);
    }
    {
        ScriptedDialogs dialogs;
        dialogs.folderAnswer = logs;
        DataStats store;
        QVERIFY(WindowedStart::prepare(settings, dialogs, store));
        QCOMPARE(dialogs.count("folder"), asksOnSecondStart);
        QCOMPARE(StatsPaths(settings).logFolder(), logs);
    }
}

void TestWindowedStart::knownLogFolderIsNotAskedFor()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings"));
    StatsPaths paths(settings);
    QVERIFY(paths.setLogFolder(dir.filePath("logs")));
    QVERIFY(paths.setDatabasePath(dir.filePath("Stats.db")));

    ScriptedDialogs dialogs;
    DataStats store;
    QVERIFY(WindowedStart::prepare(settings, dialogs, store));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestWindowedStart::databaseThatCannotBeOpenedIsNamed_data()
{
    QTest::addColumn<QString>("database"); // "{dir}": the test's folder
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::newRow("file under a file") << "{dir}/blocker/Stats.db"
                                       << "{dir}/blocker/Stats.db"
                                       << "Impossible d'ouvrir la base"
                                       << "cannot open the database";
    // The reason as SQLite gives it, in French; its own words behind the details button.
    QTest::newRow("file that is not a database") << "{dir}/garbage.db"
                                                 << "{dir}/garbage.db"
                                                 << "ce n'est pas une base de statistiques"
                                                 << "file is not a database";
    // Nothing listens on port 1; the password given on the command line is not shown.
    QTest::newRow("server that cannot be reached")
        << "postgresql://tolvane:secret@127.0.0.1:1/ranking"
        << "postgresql://tolvane@127.0.0.1:1/ranking"
        << "Impossible d'ouvrir la base"
        << "cannot open the database";
}

void TestWindowedStart::databaseThatCannotBeOpenedIsNamed()
{
    QFETCH(QString, database);
    QFETCH(QString, named);
    QFETCH(QString, french);
    QFETCH(QString, english);
    QTemporaryDir dir;
    database.replace("{dir}", dir.path());
    named.replace("{dir}", dir.path());
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile garbage(dir.filePath("garbage.db"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    QVERIFY(garbage.write(QByteArray(4096, 'x')) == 4096);
    garbage.close();
    SettingsStore stored(dir.filePath("settings"));
    QVERIFY(StatsPaths(stored).setLogFolder(dir.filePath("logs")));
    OverlaySettings settings(stored);
    WindowedStart::overlayPaths(settings, {}, database);

    ScriptedDialogs dialogs;
    DataStats store;
    QVERIFY(!WindowedStart::prepare(settings, dialogs, store));
    QCOMPARE(dialogs.kinds(), QStringList {"message"});
    QCOMPARE(dialogs.shown.at(0).title, QStringLiteral("Tolvane"));
    const QString text = dialogs.shown.at(0).text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(named)), qPrintable(text));
    QVERIFY2(!text.contains("secret"), qPrintable(text));
    QVERIFY2(text.contains(french), qPrintable(text));
    QVERIFY2(!text.contains(english), qPrintable(text));
    DataStats again;
    const QString reason = again.open(database).reason();
    QVERIFY2(reason.contains(english), qPrintable(reason));
    // The engine's own words, all of them, a server's message over several lines too.
    QCOMPARE(dialogs.shown.at(0).details, reason);
    // What was given for this run is not kept.
    QCOMPARE(StatsPaths(stored).databasePath(),
             TolvaneSettings::defaultValue(TolvaneSettings::Key::Database));
}

void TestWindowedStart::updateAsksAgainForAFolderNeverChosen_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("storable");

    QTest::newRow("chosen on update") << true << true;
    QTest::newRow("cancelled again") << false << true;
    QTest::newRow("chosen, but the settings cannot be written") << true << false;
}

void TestWindowedStart::updateAsksAgainForAFolderNeverChosen()
{
    QFETCH(bool, chosen);
    QFETCH(bool, storable);

    TolvaneTestBed bed;
    QVERIFY(bed.isReady());
    QVERIFY(bed.addPlayer("Alice", 1, 1) && bed.rank());
    QVERIFY(bed.writeLog("L0000001.log", {StatsTest::kill("Dave", "Erin", "deagle")}));
    // The first start's chooser was cancelled: no folder is known.
    QVERIFY(StatsPaths(bed.settings).setLogFolder(QString()));
    QVERIFY(StatsPaths(bed.settings).setDatabasePath(bed.store.path()));
    DataStats store;
    QVERIFY(WindowedStart::prepare(bed.settings, bed.dialogs, store));
    QCOMPARE(bed.dialogs.kinds(), QStringList {"folder"});
    QVERIFY(StatsPaths(bed.settings).logFolder().isEmpty());

    QPointer<Affiche> window(Affiche::showNew(bed.context));
    bed.dialogs.folderAnswer = chosen ? bed.logFolder() : QString();
    if (!storable) {
        // A file where the settings' folder was: no write can succeed there, even as root.
        const QString folder = QFileInfo(TolvaneSettings(bed.settings).location()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    window->MnuUpdate_Click();

    QCOMPARE(bed.dialogs.shown.at(1).kind, QStringLiteral("folder"));
    QCOMPARE(bed.dialogs.shown.at(1).title,
             QStringLiteral("Choisissez le dossier des logs du serveur"));
    if (!storable) {
        // Nothing counted from a folder that was not remembered, and the user is told why.
        QCOMPARE(bed.dialogs.kinds(), QStringList({"folder", "folder", "message"}));
        QVERIFY2(bed.dialogs.shown.at(2).text.startsWith(
                     "Le dossier des logs n'a pas pu être enregistré"),
                 qPrintable(bed.dialogs.shown.at(2).text));
        QTest::qWait(50);
        QVERIFY(window && window->isVisible());
        QVERIFY(TolvaneTestBed::progressWindows().isEmpty());
        QCOMPARE(TolvaneTestBed::namesShown(window->tabResult()), QStringList {"Alice"});
        return;
    }
    QCOMPARE(bed.dialogs.kinds(), QStringList({"folder", "folder"}));
    if (chosen) {
        Affiche *fresh = TolvaneTestBed::waitForNewResults(window);
        QVERIFY(fresh);
        QStringList names = TolvaneTestBed::namesShown(fresh->tabResult());
        names.sort();
        QCOMPARE(names, QStringList({"Alice", "Dave", "Erin"}));
        QCOMPARE(StatsPaths(bed.settings).logFolder(), bed.logFolder());
    } else {
        QTest::qWait(50);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(TolvaneTestBed::progressWindows().isEmpty());
        QCOMPARE(TolvaneTestBed::namesShown(window->tabResult()), QStringList {"Alice"});
        QVERIFY(StatsPaths(bed.settings).logFolder().isEmpty());
    }
    QCOMPARE(bed.dialogs.count("message"), 0);
}

QTEST_MAIN(TestWindowedStart)
#include "test_windowedstart.moc"
