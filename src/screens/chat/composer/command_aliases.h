#pragma once

// The user's command aliases: the name rule and the filling of a template's
// placeholders ("${nick}", "${channel}", "${args}" and "${1}" to "${9}").

#include "app_export.h"

#include <QString>
#include <QStringList>

namespace command_aliases {

inline constexpr int kMaxNameLength = 20;

// After lower-casing and trimming: 1 to 20 characters, each a-z, 0-9 or "_".
APP_EXPORT bool isValidAliasName(const QString& name);

// The template with every placeholder replaced: the own nick and the
// current conversation ("" when unknown), all arguments joined with one
// space, and argument n unchanged ("" when there are fewer). The template
// is read once from the start: text a placeholder brings in is never read
// as a placeholder itself.
APP_EXPORT QString fillTemplate(const QString& templ, const QString& nick, const QString& channel,
                                const QStringList& arguments);

} // namespace command_aliases
