/*
 * Offers ready-made moderation warnings for a channel and hands the chosen text to the composer.
 * openFor() rebuilds the list with the channel's name in each text and puts it in the model that
 * the view reads; choose() looks the row up in that same model and emits the text. openFor() has
 * to come first, because until then the model is empty and choose() does nothing.
 */
#include "screens/network_services/templates/moderation_templates_state.h"

void ModerationTemplatesModel::setTemplates(QList<ModerationTemplate> templates)
{
    // The list is replaced whole, so views are told to drop their rows; the assignment must stay
    // between the begin and end calls.
    beginResetModel();
    _templates = std::move(templates);
    endResetModel();
}

ModerationTemplatesModel::ModerationTemplatesModel(QObject* parent)
    : RowListModel({ { TitleRole, "title" }, { TextRole, "body" } }, parent)
{
}

// The row is not checked against the list here, so i must already be within count().
QVariant ModerationTemplatesModel::rowData(int i, int role) const
{
    const ModerationTemplate& t = _templates.at(i);
    switch (role) {
    case TitleRole:
        return t.title;
    case TextRole:
        return t.text;
    default:
        return {};
    }
}

// The name is joined by concatenation rather than arg(), so a channel name holding something like
// "%1" comes out unchanged.
QList<ModerationTemplate> ModerationTemplatesState::_templatesFor(const QString& channel)
{
    // U+26A0 with the emoji presentation selector; U+1F310 for the language.
    const QString warning = QStringLiteral("\u26A0\uFE0F ");
    const QString globe = QStringLiteral("\U0001F310 ");
    return {
        { QStringLiteral("Aviso normas básicas"),
          warning + QStringLiteral("Recordamos que en ") + channel
              + QStringLiteral(" están prohibidos los insultos, el spam y el contenido NSFW. Por favor, respetad las "
                               "normas para mantener un buen ambiente.") },
        { QStringLiteral("Advertencia a usuario"),
          warning + QStringLiteral("Esta es una advertencia pública. Si se repiten las conductas que van contra las normas de ")
              + channel + QStringLiteral(" podremos tomar medidas (mute/ban).") },
        { QStringLiteral("Solo español"),
          globe + QStringLiteral("Por favor, usad español en ") + channel
              + QStringLiteral(" para que todos podamos seguir la conversación.") },
        { QStringLiteral("No mayúsculas / flood"),
          warning + QStringLiteral("Evitemos escribir en MAYÚSCULAS o hacer flood en ") + channel
              + QStringLiteral(". Es molesto para el resto de usuarios.") },
    };
}

void ModerationTemplatesState::openFor(const QString& channel)
{
    // Filled before channelChanged goes out, so a listener already finds the new texts. Opening
    // the same channel again refills the list but sends no signal.
    _templates.setTemplates(_templatesFor(channel));
    if (channel != _channel) {
        _channel = channel;
        emit channelChanged();
    }
}

void ModerationTemplatesState::choose(int row)
{
    const QList<ModerationTemplate>& all = _templates.templates();
    if (row < 0 || row >= all.size())
        return;
    // Copied before any signal: a slot that refills the model on closeRequested would otherwise
    // change the text under this function.
    const QString text = all.at(row).text;
    emit closeRequested();
    emit composerTextRequested(text);
}
