/*
 * Takes requests for a clip and clears the slot when it ends; a name that fails the pattern leaves
 * the current clip showing.
 */
#include "screens/effects/scares/clip_slot.h"

#include <QRegularExpression>

void ClipSlot::show(const QString& clip, bool soft)
{
    static const QRegularExpression kName(QStringLiteral("^[a-z]+$"));
    if (!kName.match(clip).hasMatch())
        return;
    _entry = ++_lastEntry;
    _clip = clip;
    _soft = soft;
    emit changed();
}

void ClipSlot::done(int entry)
{
    if (entry == 0 || entry != _entry)
        return;
    _entry = 0;
    emit changed();
}
