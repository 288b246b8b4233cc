// Test entry for widget tests: a QApplication on the offscreen platform, so the
// tests need no display and behave the same under ctest, CI and by hand, and a
// settings store of their own, so the user's remembered directories neither
// leak into the tests nor get overwritten by them.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("QT_FONT_DPI");
    // The user's scale factor stays out; a test run asks for one of its own.
    if (const char* scale = std::getenv("QUORLIN_TEST_SCALE_FACTOR"))
        setenv("QT_SCALE_FACTOR", scale, 1);
    else
        unsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
