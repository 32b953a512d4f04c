#pragma once

#include <QString>

// What the interface says, instead of its confirmation, when a moderation
// action wrote nothing: no connection, or a nick, mask or channel that is
// not one word.
inline const QString kNotSentText = QStringLiteral("No se pudo enviar: no hay conexión o el dato no es válido");
