/*
 * Lists the visible themes as rows with a name, three colours and a current mark, and passes a
 * picked row to the theme notifier. The marked row is cached in _currentIndex. select() leaves
 * that cache alone: the mark moves when the notifier's changed signal reaches _syncCurrent().
 */
#include "screens/login/theme_choice_model.h"

#include "providers/theme_provider.h"

#include <QColor>

ThemeChoiceModel::ThemeChoiceModel(ProviderScope& scope, QObject* parent)
    : RowListModel({
                       { NameRole, "name" },
                       { PrimaryRole, "primary" },
                       { SecondaryRole, "secondary" },
                       { AccentRole, "accent" },
                       { IsCurrentRole, "isCurrent" },
                   },
                   parent)
    , _notifier(scope.read(themeProvider))
{
    _currentIndex = _indexOfCurrent();
    connect(&_notifier, &NotifierBase::changed, this, &ThemeChoiceModel::_syncCurrent);
}

int ThemeChoiceModel::count() const
{
    return int(AppTheme::visibleThemes().size());
}

QVariant ThemeChoiceModel::rowData(int i, int role) const
{
    // i must be a valid row; at() does not allow for one out of range.
    const AppTheme& theme = AppTheme::visibleThemes().at(i);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return theme.name();
    case PrimaryRole:
        // fromRgba() keeps the alpha channel, which QColor's plain QRgb constructor ignores.
        return QColor::fromRgba(theme.primary());
    case SecondaryRole:
        return QColor::fromRgba(theme.secondary());
    case AccentRole:
        return QColor::fromRgba(theme.accent());
    case IsCurrentRole:
        return i == _currentIndex;
    default:
        return {};
    }
}

void ThemeChoiceModel::select(int row)
{
    if (row < 0 || row >= count())
        return;
    _notifier.selectTheme(AppTheme::visibleThemes().at(row));
}

int ThemeChoiceModel::_indexOfCurrent() const
{
    const QList<AppTheme>& visible = AppTheme::visibleThemes();
    const QString& name = _notifier.state().name();
    for (qsizetype i = 0; i < visible.size(); ++i) {
        // Themes are matched by name alone, so with duplicate names the first one gets the mark.
        if (visible.at(i).name() == name)
            return int(i);
    }
    return -1;
}

void ThemeChoiceModel::_syncCurrent()
{
    const int before = _currentIndex;
    const int now = _indexOfCurrent();
    if (now == before)
        return;
    // Stored before the signals, since views answer dataChanged by reading IsCurrentRole, which
    // rowData() takes from here.
    _currentIndex = now;
    // From 1 to 3 both rows are refreshed; from 2 to -1 only row 2 is.
    for (int row : { before, now }) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), { IsCurrentRole });
    }
    emit currentIndexChanged();
}
