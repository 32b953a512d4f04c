#pragma once

// The test programs hold every test of a folder: each test file registers
// its entry under its own name (the file's base name), and the program's
// `main` (test_main.cpp) runs the one its first argument names, as if it
// were a program of its own:
//
//     tests_utils tst_graphemes [Qt Test arguments...]
//
// CTest starts one process per test, so a test still has the process, the
// application object and the application name (the file's base name) to
// itself. A test file ends with one of these instead of Qt Test's own
// QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN, which define `main`:
//
//     WL_TEST_MAIN(TstFoo)           // QGuiApplication (QCoreApplication without Qt GUI)
//     WL_TEST_GUILESS_MAIN(TstFoo)   // QCoreApplication
//     WL_TEST_APPLESS_MAIN(TstFoo)   // no application object
//
// or, for a `main` of its own:
//
//     WL_TEST_ENTRY(argc, argv)
//     {
//         QGuiApplication app(argc, argv);
//         ...
//     }

#include <QCoreApplication>
#include <QTest>
#if defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

namespace wl::testing {

using TestEntry = int (*)(int argc, char** argv);

// Registers `entry` under the base name of `sourceFile` (a static object
// of each test file does this before `main`).
class TestRegistration {
public:
    TestRegistration(const char* sourceFile, TestEntry entry);
};

// Has `hook` run before the entry of the test in `sourceFile`, and only of
// that test: what a program of its own would have done while its static
// objects were made (before the application object), without doing it for
// the other tests of the program.
class BeforeTest {
public:
    BeforeTest(const char* sourceFile, void (*hook)());
};

} // namespace wl::testing

#define WL_TEST_CONCAT_(a, b) a##b
#define WL_TEST_CONCAT(a, b) WL_TEST_CONCAT_(a, b)

// `main` as Qt Test writes it, with `Setup` creating the application object.
#define WL_TEST_MAIN_WITH_(TestObject, ...)          \
    WL_TEST_ENTRY(argc, argv)                        \
    {                                                \
        QTest::Internal::callInitMain<TestObject>(); \
        __VA_ARGS__                                  \
        TestObject tc;                               \
        QTEST_SET_MAIN_SOURCE_PATH                   \
        return QTest::qExec(&tc, argc, argv);        \
    }

#define WL_TEST_APP_(Application) \
    Application app(argc, argv);  \
    app.setAttribute(Qt::AA_Use96Dpi, true);

#if defined(QT_GUI_LIB)
#define WL_TEST_MAIN(TestObject) WL_TEST_MAIN_WITH_(TestObject, WL_TEST_APP_(QGuiApplication))
#else
#define WL_TEST_MAIN(TestObject) WL_TEST_MAIN_WITH_(TestObject, WL_TEST_APP_(QCoreApplication))
#endif
#define WL_TEST_GUILESS_MAIN(TestObject) WL_TEST_MAIN_WITH_(TestObject, WL_TEST_APP_(QCoreApplication))
#define WL_TEST_APPLESS_MAIN(TestObject) WL_TEST_MAIN_WITH_(TestObject, )

// Declares the test's entry, registers it, and opens its definition. The
// names are numbered, so that files compiled together do not clash.
#define WL_TEST_ENTRY(argcName, argvName) WL_TEST_ENTRY_(WL_TEST_CONCAT(wlTestEntry, __COUNTER__), argcName, argvName)
#define WL_TEST_ENTRY_(entry, argcName, argvName)                                                       \
    static int entry(int argcName, char** argvName);                                                    \
    static const ::wl::testing::TestRegistration WL_TEST_CONCAT(entry, Registration)(__FILE__, &entry); \
    static int entry(int argcName, char** argvName)
