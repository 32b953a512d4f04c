#include "qml_test_engine.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcQmlWarning, "wl.qmlwarning")

// Image loads that fail on purpose: a test points an image at a remote host
// that cannot be reached (no address for its name, nothing listening), that
// answers with an error status or with bytes that are not a picture, or hands
// the inline-picture provider data that is deliberately broken. A missing
// picture of the app's own resources ("Cannot open: qrc:...") is a defect
// and does not match.
const QRegularExpression kAllowedImageErrors(QStringLiteral(
    R"(: QML [\w.]+\*?: (HTTP \d{3}$|no address for the host$|Connection refused$|Error transferring https?://|)"
    R"(Error decoding: https?://|Failed to get image from provider: image://dataimage/))"));

// Printed lines that are QML errors although they do not come through an
// engine's warnings: a component that fails to build, as QQuickView and the
// tests print its errors.
const QRegularExpression kPrintedQmlError(
    QStringLiteral(R"(^((qrc|file):/\S*\.qml:\d+|<Unknown File>:|QQmlComponent: ))"));

const QString kPrefix = QStringLiteral("QML warning: ");

struct Recorded {
    QString function;
    QString text;
};

QMutex g_mutex;
QList<Recorded> g_recorded;
QtMessageHandler g_previous = nullptr;
bool g_installed = false;
bool g_failAtOnce = false;
// How many recorded warnings a checkpoint has already failed a function for.
qsizetype g_checked = 0;

QString currentFunction()
{
    const char* function = QTest::currentTestFunction();
    if (!function)
        return QString();
    QString name = QString::fromUtf8(function) + QStringLiteral("()");
    if (const char* tag = QTest::currentDataTag())
        name += QStringLiteral(" [%1]").arg(QString::fromUtf8(tag));
    return name;
}

void reportAtExit()
{
    QList<Recorded> recorded;
    {
        QMutexLocker lock(&g_mutex);
        recorded = g_recorded;
    }
    if (recorded.isEmpty())
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "\n%lld QML warning(s) fail this program:\n", static_cast<long long>(recorded.size()));
    for (const Recorded& r : recorded) {
        const QString where = r.function.isEmpty() ? QStringLiteral("(outside a test function)") : r.function;
        std::fprintf(stderr, "  %s: %s\n", qPrintable(where), qPrintable(r.text));
    }
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// Records the warning. In a Quick test, inside a test function on the main
// thread, it fails that function at once; elsewhere checkpoint() or the end of
// the program does. `context` is set when the warning came through the
// message handler: it then goes on to the previous handler directly (a
// message logged from inside a handler would bypass the test's).
void record(const QString& text, const QMessageLogContext* context)
{
    const QString function = currentFunction();
    const bool onMainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    {
        QMutexLocker lock(&g_mutex);
        g_recorded.append({ function, text });
    }
    // Armed for each warning: the test clears its patterns when a function
    // ends, and a repeated pattern fails once per message all the same.
    if (g_failAtOnce && !function.isEmpty() && onMainThread)
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(kPrefix)));
    if (context && g_previous)
        g_previous(QtWarningMsg, *context, kPrefix + text);
    else
        qCWarning(lcQmlWarning).noquote() << kPrefix + text;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QLatin1StringView category(context.category ? context.category : "default");
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
    bool isQml = false;
    if (warning && category != QLatin1StringView("wl.qmlwarning")) {
        if (category == QLatin1StringView("qml") || category == QLatin1StringView("js"))
            isQml = true;
        else if (category == QLatin1StringView("default"))
            isQml = kPrintedQmlError.match(message).hasMatch();
    }
    if (isQml && !qml_warnings::allowed(message)) {
        // Printed once, as the failure (or with the prefix outside a test).
        record(message, &context);
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    g_previous = qInstallMessageHandler(handleMessage);
    std::atexit(reportAtExit);
}

// Every warning of a watched engine is heard here (the engine itself prints
// none: the recorder prints each once, through whatever message handler the
// test has installed, so the test's fail-on-warning sees it).
void onEngineWarnings(const QList<QQmlError>& warnings)
{
    for (const QQmlError& w : warnings) {
        if (w.messageType() != QtWarningMsg && w.messageType() != QtCriticalMsg) {
            qCInfo(lcQmlWarning).noquote() << w.toString();
            continue;
        }
        const QString text = w.toString();
        if (qml_warnings::allowed(text))
            qCInfo(lcQmlWarning).noquote() << QStringLiteral("allowed image error: ") + text;
        else
            record(text, nullptr);
    }
}

const char* const kWatchName = "wlQmlWarningWatch";

} // namespace

void prepareQmlEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    install();
    if (engine.findChild<QObject*>(QLatin1StringView(kWatchName), Qt::FindDirectChildrenOnly))
        return;
    // The connection lives as long as this child: unwatch() deletes it.
    auto* watch = new QObject(&engine);
    watch->setObjectName(QLatin1StringView(kWatchName));
    QObject::connect(&engine, &QQmlEngine::warnings, watch, &onEngineWarnings);
    engine.setOutputWarningsToStandardError(false);
}

namespace qml_warnings {

void unwatch(QQmlEngine& engine)
{
    delete engine.findChild<QObject*>(QLatin1StringView(kWatchName), Qt::FindDirectChildrenOnly);
}

bool allowed(const QString& text) { return kAllowedImageErrors.match(text).hasMatch(); }

void failAtOnce() { g_failAtOnce = true; }

bool checkpoint()
{
    QStringList found;
    {
        QMutexLocker lock(&g_mutex);
        for (qsizetype i = g_checked; i < g_recorded.size(); ++i)
            found.append(g_recorded.at(i).text);
        g_checked = g_recorded.size();
    }
    if (found.isEmpty() || !QTest::currentTestFunction())
        return true;
    const QString message = QStringLiteral("%1 QML warning(s) during this test function:\n  ").arg(found.size())
        + found.join(QStringLiteral("\n  "));
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return false;
}

} // namespace qml_warnings
