/*
 * Checks loading a picture by name: the name is joined to a global folder text, the file is read,
 * the key colour becomes transparent, and the result goes into Qt's pixmap cache. A refused name,
 * a missing file or an unreadable one returns false, fills the caller's pixmap with the bad image
 * and leaves a log entry. The folder text, the cache and the current directory belong to the whole
 * process, so init() resets them before each test. The BMP files stay in the work folder from one
 * test to the next.
 */
#include "tests/support/wemtest.h"

#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "core/filetext.h"

#include <QBitmap>
#include <QFile>
#include <QPixmapCache>

namespace {

// Pixels of exactly this colour come out transparent after loading.
const QColor keyColour(0, 128, 128);

// A 4 x 4 picture: the left half in the key colour, the right half in the given colour.
QImage testImage(const QColor &right)
{
    // RGB32 has no alpha channel, so transparency found after loading was made by the loader and
    // not by the file.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixelColor(x, y, keyColour);
    return image;
}

void writeBmp(const QString &path, const QColor &right)
{
    // QImage::save() does not create folders, so the path is made first. QVERIFY2 in a helper
    // returns from the helper alone: the test is marked failed, yet its next lines still run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY2(testImage(right).save(path, "BMP"), qPrintable(path));
}

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    // QImage compares unequal when the formats differ, so both sides are brought to one format; it
    // has alpha, so transparency is compared too.
    return a.toImage().convertToFormat(QImage::Format_ARGB32)
        == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestWemImageBox : public QObject
{
    Q_OBJECT
private:
    // Set once in initTestCase(); the folders of the tests are built below it.
    QString m_root;

private slots:
    // Runs once and before the first init(), which overwrites imagesPath. This is therefore the
    // one place where the starting value can still be seen.
    void initTestCase()
    {
        // The folder the program starts with, before anything sets it.
        QCOMPARE(imagesPath, QString("../Images/"));
        m_root = wemtest::workDir();
        initClassLogger(m_root + "/logs/");
        // The log tests below look for this sender name in the entries.
        classLogger()->addSender("WemImageBox", WarningMessage);
    }

    // Pictures are cached under their bare name, so one left by an earlier test would be given
    // instead of a newly written file of the same name. The folder text ends with a slash because
    // the loader adds none.
    void init()
    {
        QPixmapCache::clear();
        QDir::setCurrent(m_root);
        imagesPath = m_root + "/pics/";
    }

    void defaultFolderIsBesideTheWorkingFolder()
    {
        // The program runs in a folder next to "Images": "../Images/" finds it.
        QDir().mkpath(m_root + "/run");
        writeBmp(m_root + "/Images/plain.bmp", Qt::yellow);
        QVERIFY(QDir::setCurrent(m_root + "/run"));
        // init() has put another folder here, so the default is set again. From "run" it leads up
        // one level and into "Images". The next init() undoes both this and the changed current
        // directory.
        imagesPath = "../Images/";
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("plain.bmp", pixmap));
        QCOMPARE(pixmap.size(), QSize(4, 4));
        // Column 3 is in the right half, which keeps the colour given to writeBmp(); columns 0 and
        // 1 would show the key colour's transparency.
        QCOMPARE(pixmap.toImage().pixelColor(3, 0), QColor(Qt::yellow));
    }

    void keyColourBecomesTransparent()
    {
        writeBmp(imagesPath + "motor.bmp", Qt::red);
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("motor.bmp", pixmap));
        QVERIFY(pixmap.hasAlpha());
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 2; ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            // QColor equality includes alpha, so this also proves that the right half stayed
            // opaque.
            for (int x = 2; x < 4; ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::red));
        }
    }

    void onlyTheExactKeyColourIsMasked()
    {
        // Three pixels: the key colour itself, one with blue higher by 1, and one with red higher
        // by 1. Only the first may turn transparent, so a match with any tolerance fails here.
        QImage image(3, 1, QImage::Format_RGB32);
        image.setPixelColor(0, 0, keyColour);
        image.setPixelColor(1, 0, QColor(0, 128, 129));
        image.setPixelColor(2, 0, QColor(1, 128, 128));
        QDir().mkpath(imagesPath);
        QVERIFY(image.save(imagesPath + "near.bmp", "BMP"));
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("near.bmp", pixmap));
        const QImage result = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(result.pixel(0, 0)), 0);
        QCOMPARE(result.pixelColor(1, 0), QColor(0, 128, 129));
        QCOMPARE(result.pixelColor(2, 0), QColor(1, 128, 128));
    }

    void secondLoadComesFromTheCache()
    {
        const QString file = imagesPath + "valve.bmp";
        writeBmp(file, Qt::green);
        QPixmap first;
        QVERIFY(WemImageBox::loadPixmap("valve.bmp", first));

        // Replace the file: a second load that read it again would show blue.
        writeBmp(file, Qt::blue);
        QPixmap second;
        QVERIFY(WemImageBox::loadPixmap("valve.bmp", second));
        // Equal cache keys mean that both pixmaps share the same data. A second read of the file
        // would give a new key even for an identical picture.
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(second.toImage().pixelColor(3, 3), QColor(Qt::green));

        // Even without the file the cached picture is given.
        QVERIFY(QFile::remove(file));
        QPixmap third;
        QVERIFY(WemImageBox::loadPixmap("valve.bmp", third));
        QCOMPARE(third.cacheKey(), first.cacheKey());

        // Once the cache drops it, the file is read again.
        QPixmapCache::clear();
        // The file was removed above, so it is written again, in blue, before the load that has to
        // read it.
        writeBmp(file, Qt::blue);
        QPixmap fourth;
        QVERIFY(WemImageBox::loadPixmap("valve.bmp", fourth));
        QCOMPARE(fourth.toImage().pixelColor(3, 3), QColor(Qt::blue));
    }

    // The key is the name as the caller passed it, without the folder. The last check looks under
    // the full path and must find nothing there.
    void cacheKeyIsTheBareName()
    {
        writeBmp(imagesPath + "gate.bmp", Qt::green);
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("gate.bmp", pixmap));
        QPixmap cached;
        QVERIFY(QPixmapCache::find("gate.bmp", &cached));
        QCOMPARE(cached.cacheKey(), pixmap.cacheKey());
        QVERIFY(!QPixmapCache::find(imagesPath + "gate.bmp", &cached));
    }

    void subFolderNames()
    {
        writeBmp(imagesPath + "units/belt.bmp", Qt::magenta);
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("units/belt.bmp", pixmap));
        QCOMPARE(pixmap.toImage().pixelColor(2, 1), QColor(Qt::magenta));
        // Going down and back up stays inside the folder.
        writeBmp(imagesPath + "top.bmp", Qt::cyan);
        // The name goes down one level and up one, ending in the images folder itself, so it is
        // allowed although it contains "..".
        QVERIFY(WemImageBox::loadPixmap("units/../top.bmp", pixmap));
        QCOMPARE(pixmap.toImage().pixelColor(2, 1), QColor(Qt::cyan));
    }

    void folderAndNameAreJoinedAsTheyAre()
    {
        // No separator is added between the folder text and the name.
        writeBmp(m_root + "/pics/set_a_lamp.bmp", Qt::yellow);
        // "set_a_" followed by "lamp.bmp" gives "set_a_lamp.bmp". Code that sets imagesPath to a
        // folder must therefore end it with a slash, or the last folder name becomes part of the
        // file name.
        imagesPath = m_root + "/pics/set_a_";
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("lamp.bmp", pixmap));
        QCOMPARE(pixmap.toImage().pixelColor(3, 0), QColor(Qt::yellow));
    }

    // A failure is not cached under the name. If the bad image were stored there, the file written
    // later would stay unseen until the cache dropped the entry.
    void missingFileGivesTheBadImageAndIsTriedAgain()
    {
        QPixmap pixmap;
        QVERIFY(!WemImageBox::loadPixmap("absent.bmp", pixmap));
        QVERIFY(!pixmap.isNull());
        QVERIFY(samePicture(pixmap, WemImageBox::badImage()));
        QPixmap cached;
        QVERIFY(!QPixmapCache::find("absent.bmp", &cached));

        // The next call looks for the file again.
        writeBmp(imagesPath + "absent.bmp", Qt::red);
        QVERIFY(WemImageBox::loadPixmap("absent.bmp", pixmap));
        QCOMPARE(pixmap.size(), QSize(4, 4));
        QCOMPARE(pixmap.toImage().pixelColor(3, 0), QColor(Qt::red));
    }

    // Here the file exists but holds no picture; the caller gets the same result as for a missing
    // file.
    void unreadableFileGivesTheBadImage()
    {
        QDir().mkpath(imagesPath);
        QFile file(imagesPath + "broken.bmp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        QPixmap pixmap;
        QVERIFY(!WemImageBox::loadPixmap("broken.bmp", pixmap));
        QVERIFY(samePicture(pixmap, WemImageBox::badImage()));
    }

    // A picture that is not there shows the bad image at every paint of every visual that
    // shows it; the log names it once a run, its name cut as a message quotes a name.
    void aPictureNotLoadedIsLoggedOnceARun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "never/there.bmp" << false << "файла нет";
        QTest::newRow("unreadable") << "garbled.bmp" << true << "файл не читается";
        // Three times the quoting limit, so the entry can match only if the loader shortens the
        // name in the same way as filetext::cut().
        QTest::newRow("a long name") << QString(3 * filetext::maxQuoted, QLatin1Char('n')) + ".bmp" << false
                                     << "файла нет";
    }
    // A name is logged once for the whole run, not once a test. The rows therefore use names that
    // did not fail in the tests above, such as absent.bmp and broken.bmp; reusing one would give
    // no entry here.
    void aPictureNotLoadedIsLoggedOnceARun()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        QFETCH(QString, why);
        if (present) {
            QDir().mkpath(imagesPath);
            QFile file(imagesPath + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QPixmap pixmap;
        // Three loads play the part of three paints: each one fails and gives the bad image, but
        // only one entry appears.
        for (int paint = 0; paint < 3; ++paint) {
            QVERIFY(!WemImageBox::loadPixmap(name, pixmap));
            QVERIFY(samePicture(pixmap, WemImageBox::badImage()));
        }
        QCOMPARE(logged.count(), 1);
        const QString entry = logged.at(0).at(0).toString();
        // The cut is applied to folder and name together, not to the name alone.
        QVERIFY2(entry.contains(QStringLiteral("Картинка %1 не загружена: %2").arg(filetext::cut(imagesPath + name), why)),
                 qPrintable(entry));
        QVERIFY(entry.contains("WemImageBox"));
        // Another picture is its own.
        QVERIFY(!WemImageBox::loadPixmap(name + ".other.bmp", pixmap));
        QCOMPARE(logged.count(), 2);
    }

    void badImageIsAPicture()
    {
        const QPixmap bad = WemImageBox::badImage();
        QVERIFY(!bad.isNull());
        QVERIFY(bad.width() > 0 && bad.height() > 0);
        // It carries no mask.
        QVERIFY(bad.mask().isNull());
    }

    // The cache key holds no folder, so the red picture from "old" is still given after the switch
    // to "new". Only clearing the cache brings the blue one. Code that changes the folder while
    // pictures are cached has to reckon with this.
    void changedFolderKeepsCachedPictures()
    {
        writeBmp(m_root + "/old/sign.bmp", Qt::red);
        writeBmp(m_root + "/new/sign.bmp", Qt::blue);
        imagesPath = m_root + "/old/";
        QPixmap pixmap;
        QVERIFY(WemImageBox::loadPixmap("sign.bmp", pixmap));
        imagesPath = m_root + "/new/";
        QVERIFY(WemImageBox::loadPixmap("sign.bmp", pixmap));
        QCOMPARE(pixmap.toImage().pixelColor(3, 0), QColor(Qt::red));
        QPixmapCache::clear();
        QVERIFY(WemImageBox::loadPixmap("sign.bmp", pixmap));
        QCOMPARE(pixmap.toImage().pixelColor(3, 0), QColor(Qt::blue));
    }

    void namesLeavingTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target"); // a real file the name would reach, relative to the root
        QTest::newRow("parent") << "../secret.bmp" << "secret.bmp";
        QTest::newRow("down and out") << "units/../../secret.bmp" << "secret.bmp";
        // Backslashes count as separators, so this is the same climb as the first row.
        QTest::newRow("backslashes") << "..\\secret.bmp" << "secret.bmp";
        QTest::newRow("dot then parent") << "./../secret.bmp" << "secret.bmp";
        // A marker: the test body replaces it with the full path of the target below m_root.
        QTest::newRow("absolute") << "ABSOLUTE" << "secret.bmp";
        QTest::newRow("leading backslash") << "\\secret.bmp" << "secret.bmp";
        QTest::newRow("drive") << "C:/secret.bmp" << "secret.bmp";
        // A name beginning with ":/" leads into the program's Qt resources and not to a file in
        // the images folder.
        QTest::newRow("resource") << ":/images/info_message_icon.ico" << "secret.bmp";
    }
    // The target file really exists and a cache entry is put under the refused name, so a false
    // result can come from neither a missing file nor an empty cache. It also shows that the name
    // is refused before the cache is asked.
    void namesLeavingTheFolderAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        writeBmp(m_root + "/" + target, Qt::green);
        // With "units" in place, "units/../../secret.bmp" is a path that really resolves: from
        // pics/units up to pics, then up to m_root, where the target lies.
        QDir().mkpath(imagesPath + "units");
        if (name == "ABSOLUTE")
            name = m_root + "/" + target;
        // Even a cache entry under that name is not handed out.
        QPixmapCache::insert(name, QPixmap::fromImage(testImage(Qt::green)));

        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QPixmap pixmap;
        QVERIFY(!WemImageBox::loadPixmap(name, pixmap));
        QVERIFY(samePicture(pixmap, WemImageBox::badImage()));
        QCOMPARE(logged.count(), 1);
        const QString entry = logged.at(0).at(0).toString();
        QVERIFY2(entry.contains(name), qPrintable(entry));
        QVERIFY(entry.contains("WemImageBox"));
        QVERIFY(QFile::exists(classLogger()->logFilePath()));
    }

    // None of these files is created for the check. What counts is how deep the name stands at
    // each step: "a/../c.bmp" goes 1, 0 and stays inside, while "a/b/../../../c.bmp" goes 1, 2, 1,
    // 0, -1 and leaves the folder.
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "a.bmp" << true;
        QTest::newRow("sub-folder") << "a/b/c.bmp" << true;
        QTest::newRow("windows sub-folder") << "a\\c.bmp" << true;
        QTest::newRow("down and back") << "a/../c.bmp" << true;
        // Two dots climb only when they are a whole part of the path; inside a file name they are
        // ordinary characters.
        QTest::newRow("dots in name") << "a..b.bmp" << true;
        QTest::newRow("parent") << "../c.bmp" << false;
        QTest::newRow("deep climb") << "a/b/../../../c.bmp" << false;
        QTest::newRow("absolute") << "/tmp/c.bmp" << false;
        QTest::newRow("drive") << "D:\\c.bmp" << false;
        QTest::newRow("unc") << "\\\\host\\c.bmp" << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(WemImageBox::isSafeName(name), safe);
    }
};

WEM_TEST_MAIN(TestWemImageBox)
#include "tst_wemimagebox.moc"
