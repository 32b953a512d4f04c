import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 800
    height: 600

    ExportFormatDialog {
        id: formatDialog
        exporter: harness.exporter
    }
    EncryptionKeyDialog {
        id: keyDialog
        exporter: harness.exporter
    }
    Connections {
        target: harness.exporter
        function onFormatDialogRequested() { formatDialog.open() }
        function onKeyDialogRequested() { keyDialog.open() }
    }

    TestCase {
        name: "ExportDialogs"
        when: windowShown

        function init() {
            harness.clear()
        }
        function cleanup() {
            formatDialog.close()
            keyDialog.close()
            tryVerify(() => !formatDialog.visible && !keyDialog.visible)
        }

        function openFormats() {
            harness.exporter.start()
            tryVerify(() => formatDialog.opened)
        }
        function chooseRow(format) {
            const row = findChild(formatDialog.contentItem, "exportFormat_" + format)
            verify(row, "no row for " + format)
            mouseClick(row)
            tryVerify(() => !formatDialog.visible)
        }
        function typeText(text) {
            for (const ch of text)
                keyClick(ch === " " ? Qt.Key_Space : ch)
        }
        function keyField() {
            tryVerify(() => keyDialog.opened)
            const field = findChild(keyDialog.contentItem, "encryptionKeyField")
            verify(field, "no key field")
            tryVerify(() => field.activeFocus)
            return field
        }

        // A row writes the current conversation (letter case aside) and
        // nothing of another one, and says where.
        function test_plain_formats_data() {
            return [
                { tag: "txt", format: "txt", extension: ".txt", line: "] <ana> hola <b>a & b</b>" },
                { tag: "html", format: "html", extension: ".html", line: "&lt;ana&gt; hola &lt;b&gt;a &amp; b&lt;/b&gt;" },
            ]
        }
        function test_plain_formats(data) {
            openFormats()
            chooseRow(data.format)
            const files = harness.files()
            compare(files.length, 1)
            verify(files[0].startsWith("irc_sala_") && files[0].endsWith(data.extension), files[0])
            const content = harness.read(files[0])
            verify(content.indexOf(data.line) >= 0, content)
            verify(content.indexOf("¿qué tal?") >= 0, content)
            verify(content.indexOf("no va") < 0, content)
            compare(harness.snacks(), ["Conversación exportada a: " + harness.shownPath(files[0])])
            verify(!keyDialog.visible)
        }

        // "Exportar" and Enter both trim the key; the file opens with the
        // trimmed key.
        function test_encrypted_data() {
            return [
                { tag: "Exportar", enter: false },
                { tag: "Enter", enter: true },
            ]
        }
        function test_encrypted(data) {
            openFormats()
            chooseRow("encrypted")
            const field = keyField()
            compare(field.text, "")
            typeText(" clave larga ")
            if (data.enter)
                keyClick(Qt.Key_Return)
            else
                mouseClick(findChild(keyDialog.footer, "encryptionKeyExportButton"))
            tryVerify(() => !keyDialog.visible)
            const files = harness.files()
            compare(files.length, 1)
            verify(files[0].startsWith("irc_sala_") && files[0].endsWith(".enc"), files[0])
            verify(harness.read(files[0]).indexOf("hola") < 0)
            const plain = harness.decrypt(files[0], "clave larga")
            verify(plain.startsWith("IRC Chat Export - #sala\n"), plain)
            verify(plain.indexOf("<ana> hola <b>a & b</b>") >= 0, plain)
            compare(harness.snacks(), ["Logs encriptados exportados correctamente. Guarda la clave de forma segura."])
        }

        // Seven characters with a space each side are refused from the
        // button and from Enter alike; the dialog stays open, nothing is
        // written.
        function test_short_key_keeps_the_dialog() {
            openFormats()
            chooseRow("encrypted")
            const field = keyField()
            typeText(" abcdefg ")
            keyClick(Qt.Key_Return)
            mouseClick(findChild(keyDialog.footer, "encryptionKeyExportButton"))
            verify(keyDialog.visible)
            compare(field.text, " abcdefg ")
            compare(harness.snacks(), ["La clave debe tener al menos 8 caracteres",
                                       "La clave debe tener al menos 8 caracteres"])
            compare(harness.files(), [])
        }

        // Escape on either dialog lets the export go: a format chosen later
        // without a new start writes nothing.
        function test_dismissal_writes_nothing_data() {
            return [
                { tag: "format dialog", toKey: false },
                { tag: "key dialog", toKey: true },
            ]
        }
        function test_dismissal_writes_nothing(data) {
            openFormats()
            if (data.toKey) {
                chooseRow("encrypted")
                keyField()
                keyClick(Qt.Key_Escape)
                tryVerify(() => !keyDialog.visible)
                verify(harness.exporter.confirmKey("clave larga"))
            } else {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !formatDialog.visible)
                harness.exporter.chooseFormat("txt")
            }
            compare(harness.files(), [])
            compare(harness.snacks(), [])
            verify(!keyDialog.visible)
        }
    }
}
