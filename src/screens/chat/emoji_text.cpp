#include "screens/chat/emoji_text.h"

// Placeholder until the emoji text builder lands: the text as one plain run.
namespace message_content {

const QRegularExpression& controlStripRe()
{
    static const QRegularExpression re(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]"));
    return re;
}

TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context)
{
    Q_UNUSED(isRobot);
    Q_UNUSED(onOwnBubble);
    TextView view;
    view.source = text;
    QString clean = text;
    clean.remove(controlStripRe());
    view.runs.append(TextRun { clean, {}, {}, {} });
    view.base.color = context.textPrimary;
    return view;
}

QList<TextRun> colorizeSpan(const TextRun& run, RenderContext& context)
{
    Q_UNUSED(context);
    return { run };
}

} // namespace message_content
