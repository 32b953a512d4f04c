import QtQuick
import QtTest
import Wyrmlight

TestCase {
    id: testCase
    name: "Theme"
    width: 200
    height: 100
    when: windowShown

    Rectangle {
        id: swatch
        anchors.fill: parent
        color: Theme.primary

        Text {
            id: label
            text: qsTr("Tema")
            color: Theme.onPrimary
        }
    }

    Component {
        id: shortLived
        Item { }
    }

    // Sorted before the next test, so the default theme is still current.
    function test_1_removedItemAppliesNothing() {
        compare(Theme.name, "Oscuro")
        var item = createTemporaryObject(shortLived, testCase)
        verify(item)
        Theme.applyThemeParamAfterFirstFrame(item)
        // Taken out of the scene at once, destroyed later.
        item.parent = null
        item.destroy()
        wait(0)
        waitForRendering(swatch)
        testCase.Window.window.update()
        waitForRendering(swatch)
        wait(50)
        compare(Theme.name, "Oscuro")
    }

    function test_2_bindingFollowsEditionThemeAfterFirstFrame() {
        compare(Theme.name, "Oscuro")
        compare(swatch.color.toString(), "#4a90e2")
        // White reads 3.3:1 on this blue, near-black 6:1.
        compare(label.color.toString(), "#111111")
        compare(Theme.background.toString(), "#121212")

        // Asked before the item is in a window, as the root item does while
        // it is being created: it waits for the window.
        var root = createTemporaryObject(shortLived, null)
        verify(root)
        Theme.applyThemeParamAfterFirstFrame(root)
        testCase.Window.window.update()
        waitForRendering(swatch)
        wait(20)
        compare(Theme.name, "Oscuro")

        root.parent = testCase
        // Nothing changes until a frame has been drawn.
        compare(Theme.name, "Oscuro")
        compare(swatch.color.toString(), "#4a90e2")

        tryCompare(Theme, "name", editionTheme.name)
        compare(swatch.color.toString(), editionTheme.primary.toString())
        compare(label.color.toString(), editionTheme.onPrimary.toString())
        compare(Theme.background.toString(), editionTheme.background.toString())
        compare(Theme.contrastOn("#ffffff").toString(), "#111111")
    }
}
