#pragma once

// The setup of a Quick Test whose QML reads a C++ object as `harness`: the
// software renderer, the application's QML modules, and one harness made on
// the first engine and kept for the whole run.
//
//     return runQuickTest<HarnessSetup<MyHarness>>(argc, argv, "tst_name");

#include <QObject>

#include <functional>
#include <memory>

class QQmlEngine;

class QuickHarnessSetup : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<QObject>()>;

    explicit QuickHarnessSetup(Factory factory);
    ~QuickHarnessSetup() override;

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();

private:
    Factory _factory;
    std::unique_ptr<QObject> _harness;
};

template <typename Harness>
class HarnessSetup final : public QuickHarnessSetup {
public:
    HarnessSetup()
        : QuickHarnessSetup([] { return std::make_unique<Harness>(); })
    {
    }
};
