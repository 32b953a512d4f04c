import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 700

    Loader {
        id: loader
        width: parent.width
        active: harness !== null
        sourceComponent: ComposerArea {
            composer: harness.chat.composer
            pickers: harness.chat.pickers
        }
    }

    TestCase {
        name: "TraductorStatus"
        when: windowShown

        readonly property var composer: harness ? harness.chat.composer : null

        function init() {
            verify(harness, "the harness did not start")
            harness.setCurrent("#sala")
            tryVerify(() => loader.item !== null)
        }

        function cleanup() {
            const dialog = findChild(loader.item, "traductorStatusDialog")
            if (dialog.visible) {
                dialog.close()
                tryVerify(() => !dialog.visible)
            }
            harness.setCurrent("#sala")
            composer.send("/traducir off")
        }

        function openStatus() {
            composer.send("/tradstatus")
            const dialog = findChild(loader.item, "traductorStatusDialog")
            tryVerify(() => dialog.opened)
            return dialog
        }
        // The dialog's rows as laid out, top to bottom.
        function rowItems(dialog) {
            const items = []
            for (let i = 0; i < dialog.rows.length; ++i) {
                const row = findChild(dialog.contentItem, "traductorStatusRow_" + i)
                verify(row, "no row " + i)
                items.push(row)
            }
            return items
        }
        function rowTexts(dialog) { return rowItems(dialog).map(row => String(row.text)) }

        // Every line shows in order under the title; headings are bold, the
        // command lines smaller; "Cerrar" closes it and nothing is sent.
        function test_linesAndClose() {
            const dialog = openStatus()
            compare(dialog.header.objectName, "traductorStatusTitle")
            compare(dialog.header.text, "AutoTraductor")
            compare(rowTexts(dialog), [
                "Idioma destino: Español", "Mínimo caracteres: 3", "Mensajes en caché: 0", "",
                "Canales activados:", "Ninguno", "", "Comandos:",
                "/traducir [on|off] - Activar/desactivar en canal actual", "/tradstatus - Ver estado",
                "/tradtest <texto> - Probar traducción", "/tradeclear - Limpiar caché"])
            const rows = rowItems(dialog)
            verify(rows[4].font.bold)
            verify(!rows[5].font.bold)
            verify(rows[7].font.bold)
            verify(rows[8].font.pixelSize < rows[0].font.pixelSize)
            // Laid out one under the other, as wide as the dialog allows.
            tryVerify(() => rows[rows.length - 1].y > 0)
            for (let i = 1; i < rows.length; ++i)
                verify(rows[i].y > rows[i - 1].y, "row " + i + " overlaps the one above")
            verify(rows[8].width > 0 && rows[8].width <= dialog.availableWidth)

            const close = findChild(dialog.footer, "traductorStatusClose")
            compare(close.text, "Cerrar")
            mouseClick(close)
            tryVerify(() => !dialog.visible)
            compare(harness.written(), [])
        }

        // The current channel's line ends with " (actual)", and not once the
        // person is in another conversation; the dialog changes no setting.
        function test_currentChannelMarked() {
            composer.send("/traducir on")
            let dialog = openStatus()
            verify(rowTexts(dialog).indexOf("  • #sala (actual)") >= 0, rowTexts(dialog))
            verify(rowTexts(dialog).indexOf("Ninguno") < 0)
            mouseClick(findChild(dialog.footer, "traductorStatusClose"))
            tryVerify(() => !dialog.visible)

            harness.setCurrent("bob")
            dialog = openStatus()
            verify(rowTexts(dialog).indexOf("  • #sala") >= 0, rowTexts(dialog))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            // Still on after the dialog closed.
            harness.setCurrent("#sala")
            dialog = openStatus()
            verify(rowTexts(dialog).indexOf("  • #sala (actual)") >= 0, rowTexts(dialog))
        }
    }
}
