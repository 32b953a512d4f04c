#include "views/theme.h"

#include "providers/composer_preference_providers.h"
#include "providers/theme_provider.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace detail {

// Runs an action once after the next frame that an item's window puts on
// screen, provided the item is then still in a window. It belongs to the
// item, so the action never runs once the item is gone; when the item has no
// window yet it waits for one.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QQuickItem* item, std::function<void()> action)
        : QObject(item)
        , _action(std::move(action))
    {
        if (item->window())
            _attach(item->window());
        else
            _windowWatch = connect(item, &QQuickItem::windowChanged, this, &AfterFirstFrame::_attach);
    }

private:
    void _attach(QQuickWindow* window)
    {
        if (!window || _attached)
            return;
        _attached = true;
        disconnect(_windowWatch);
        // frameSwapped may come from the render thread: the action runs on
        // this object's own thread.
        connect(window, &QQuickWindow::frameSwapped, this, &AfterFirstFrame::_fire, Qt::QueuedConnection);
        // A window that is already on screen and idle draws no new frame by
        // itself.
        window->update();
    }

    void _fire()
    {
        if (_done)
            return;
        _done = true;
        auto* item = static_cast<QQuickItem*>(parent());
        if (_action && item->window())
            _action();
        deleteLater();
    }

    std::function<void()> _action;
    QMetaObject::Connection _windowWatch;
    bool _attached = false;
    bool _done = false;
};

} // namespace detail

Theme::Theme(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(themeProvider))
    , _platformDark(scope.read(platformDarkModeProvider))
    , _reduceMotionEntry(scope.read(reduceMotionProvider))
    , _current(_notifier.state())
    , _theme(_current)
{
    _reduceMotion = _reduceMotionEntry.state() || ReduceMotionNotifier::platformReduceMotion();
    _theme = drawnTheme(_current, _platformDark.state());
    _data = _current.name() == kSystemThemeName && _platformDark.state() ? _theme.toDarkThemeData(_reduceMotion)
                                                                         : _theme.toThemeData(_reduceMotion);
    _primaryText = _theme.primaryText();
    _accentText = _theme.accentText();
    _errorText = _theme.errorText();
    _onBand = _theme.onPrimaryBand();
    connect(&_notifier, &NotifierBase::changed, this, &Theme::_sync);
    connect(&_platformDark, &NotifierBase::changed, this, &Theme::_sync);
    connect(&_reduceMotionEntry, &NotifierBase::changed, this, &Theme::_syncReduceMotion);
}

Theme::~Theme() = default;

Theme* Theme::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    Theme* theme = &ProviderScope::rootOrStart().read(themeObjectProvider);
    // The scope ends it; no engine may collect it.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

QColor Theme::contrastOn(const QColor& colour) const
{
    return QColor::fromRgba(AppTheme::contrastOn(colour.rgba()));
}

QColor Theme::readable(const QColor& colour) const
{
    return QColor::fromRgba(_theme.readableText(colour.rgba(), 0));
}

void Theme::applyThemeParamAfterFirstFrame(QQuickItem* root)
{
    if (!root || _notifier.themeParam().trimmed().isEmpty())
        return;
    QPointer<Theme> self(this);
    new detail::AfterFirstFrame(root, [self] {
        if (self)
            self->_notifier.applyThemeParam();
    });
}

AppTheme Theme::drawnTheme(const AppTheme& current, bool platformDark)
{
    if (current.name() != kSystemThemeName)
        return current;
    const std::optional<qsizetype> row = AppTheme::indexOf(platformDark ? kSystemDarkThemeName : kSystemLightThemeName);
    return row ? AppTheme::themes().at(*row) : current;
}

void Theme::_sync()
{
    const bool platformDark = _platformDark.state();
    const AppTheme drawn = drawnTheme(_notifier.state(), platformDark);
    if (_notifier.state() == _current && drawn == _theme)
        return;
    _current = _notifier.state();
    _theme = drawn;
    _data = _current.name() == kSystemThemeName && platformDark ? _theme.toDarkThemeData(_reduceMotion)
                                                                : _theme.toThemeData(_reduceMotion);
    _primaryText = _theme.primaryText();
    _accentText = _theme.accentText();
    _errorText = _theme.errorText();
    _onBand = _theme.onPrimaryBand();
    emit themeChanged();
}

void Theme::_syncReduceMotion()
{
    const bool reduce = _reduceMotionEntry.state() || ReduceMotionNotifier::platformReduceMotion();
    if (reduce == _reduceMotion)
        return;
    _reduceMotion = reduce;
    _data.inkSplashes = !reduce;
    emit reduceMotionChanged();
}

std::unique_ptr<Theme> createTheme(ProviderScope& scope)
{
    return std::make_unique<Theme>(scope);
}
