import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Alias de comandos (/alias)": one row per alias, sorted by name, each with
// its delete button. Deleting one closes the list.
Dialog {
    id: root
    objectName: "aliasListDialog"

    property ChatComposer composer
    // Rows {name, template}.
    property var rows: []

    function show(aliasRows) {
        rows = aliasRows
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width - 80 : 560
    modal: true
    padding: 20
    title: qsTr("Alias de comandos (/alias)")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: Theme.textPrimary
        elide: Text.ElideRight
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }

    AliasListView {
        objectName: "aliasListRows"
        width: parent.width
        implicitHeight: Math.min(contentHeight, root.parent ? root.parent.height - 220 : contentHeight)
        clip: true
        model: root.rows
        boundsBehavior: Flickable.StopAtBounds
        onRemoveRequested: (name) => {
            root.close()
            root.composer.removeAlias(name)
        }
        delegate: RowLayout {
            id: aliasRow
            required property var modelData
            required property int index
            width: ListView.view.width
            spacing: 8
            Label {
                text: "/" + aliasRow.modelData.name
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 14
                color: Theme.textPrimary
            }
            Label {
                text: aliasRow.modelData.template
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "aliasDelete_" + aliasRow.modelData.name
                text: qsTr("Eliminar")
                iconName: "delete"
                iconColor: "#F44336"
                onClicked: {
                    const view = aliasRow.ListView.view as AliasListView
                    if (view)
                        view.removeRequested(aliasRow.modelData.name)
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "aliasListClose"
            text: qsTr("Cerrar")
            onClicked: root.close()
        }
    }
}
