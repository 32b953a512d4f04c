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
        name: "ScheduledDialogs"
        when: windowShown

        readonly property var composer: harness ? harness.chat.composer : null

        function init() {
            verify(harness, "the harness did not start")
            harness.setCurrent("#sala")
            harness.chat.composer.text = ""
            tryVerify(() => loader.item !== null)
        }

        function cleanup() {
            const list = findChild(loader.item, "scheduledMessagesDialog")
            if (list.visible) {
                list.close()
                tryVerify(() => !list.visible)
            }
            const dialog = findChild(loader.item, "scheduleMessageDialog")
            if (dialog.visible) {
                dialog.close()
                tryVerify(() => !dialog.visible)
            }
        }

        // Items of the dialogs live in the overlay, so they are searched
        // from the dialog objects.
        function inDialog(dialogName, name) {
            const dialog = findChild(loader.item, dialogName)
            verify(dialog, "no dialog " + dialogName)
            const found = findChild(dialog.contentItem, name) || findChild(dialog.footer, name)
                          || findChild(dialog.header, name)
            verify(found, "no item " + name)
            return found
        }
        // A card of the list, once the list has laid it out.
        function card(name) {
            const dialog = findChild(loader.item, "scheduledMessagesDialog")
            tryVerify(() => findChild(dialog.contentItem, name) !== null, 3000, "no card item " + name)
            return findChild(dialog.contentItem, name)
        }
        function scheduleItem(name) { return inDialog("scheduleMessageDialog", name) }
        function listItem(name) { return inDialog("scheduledMessagesDialog", name) }
        function pickerItem(pickerName, name) {
            const picker = findChild(loader.item, pickerName)
            verify(picker, "no picker " + pickerName)
            const found = findChild(picker.contentItem, name)
            verify(found, "no item " + name)
            return found
        }

        function openSchedule() {
            composer.chooseAttachment("schedule")
            const dialog = findChild(loader.item, "scheduleMessageDialog")
            tryVerify(() => dialog.opened)
            return dialog
        }
        function openList() {
            composer.chooseAttachment("view_scheduled")
            const dialog = findChild(loader.item, "scheduledMessagesDialog")
            tryVerify(() => dialog.opened)
            return dialog
        }
        function clearList() {
            const dialog = openList()
            if (listItem("scheduledCancelAll").visible)
                mouseClick(listItem("scheduledCancelAll"))
            else
                dialog.close()
            tryVerify(() => !dialog.visible)
        }

        // The composer's text fills the message; the recurrence row shows
        // with the box; "Programar" stores it, closes and empties the composer.
        function test_scheduleFromComposerWithRecurrence() {
            clearList()
            harness.chat.composer.text = "recordad la reunión"
            const dialog = openSchedule()
            compare(scheduleItem("scheduleMessageField").text, "recordad la reunión")
            const row = scheduleItem("scheduleRecurrenceRow")
            verify(!row.visible)
            mouseClick(scheduleItem("scheduleRecurring"))
            tryVerify(() => row.visible)
            mouseClick(scheduleItem("scheduleInterval_1"))
            tryCompare(composer.scheduleDialog, "intervalIndex", 1)
            // Tapping the chosen button again changes nothing.
            mouseClick(scheduleItem("scheduleInterval_1"))
            compare(composer.scheduleDialog.intervalIndex, 1)
            const maximum = scheduleItem("scheduleMaximum")
            mouseClick(maximum)
            keyClick(Qt.Key_2)
            tryCompare(composer.scheduleDialog, "maximumText", "2")
            mouseClick(scheduleItem("scheduleSubmit"))
            tryVerify(() => !dialog.visible)
            compare(harness.chat.composer.text, "")

            openList()
            compare(composer.scheduledList.count, 1)
            const texts = []
            collectTexts(card("scheduledCard_0"), texts)
            verify(texts.indexOf("recordad la reunión") >= 0, texts)
            verify(texts.indexOf("Recurrente: 6 horas") >= 0, texts)
            verify(texts.indexOf("Repeticiones: 0/2") >= 0, texts)
            verify(listItem("scheduledCountBadge").visible)
        }

        function collectTexts(item, out) {
            if (item.text !== undefined && item.visible)
                out.push(String(item.text))
            for (let i = 0; i < item.children.length; ++i)
                collectTexts(item.children[i], out)
        }

        // Switching recurrence off and on again starts the maximum empty.
        function test_recurrenceOffClears() {
            openSchedule()
            mouseClick(scheduleItem("scheduleRecurring"))
            mouseClick(scheduleItem("scheduleInterval_3"))
            mouseClick(scheduleItem("scheduleMaximum"))
            keyClick(Qt.Key_5)
            tryCompare(composer.scheduleDialog, "maximumText", "5")
            mouseClick(scheduleItem("scheduleRecurring"))
            tryVerify(() => !scheduleItem("scheduleRecurrenceRow").visible)
            compare(composer.scheduleDialog.intervalIndex, -1)
            mouseClick(scheduleItem("scheduleRecurring"))
            tryVerify(() => scheduleItem("scheduleRecurrenceRow").visible)
            compare(scheduleItem("scheduleMaximum").text, "")
        }

        // The calendar offers today to a year on; its arrows stop there; a
        // picked day shows on the button.
        function test_datePickerBounds() {
            openSchedule()
            const state = composer.scheduleDialog
            mouseClick(scheduleItem("scheduleDateButton"))
            const picker = findChild(loader.item, "scheduleDatePicker")
            tryVerify(() => picker.opened)
            const first = pickerItem("scheduleDatePicker", "datePickerDay_" + state.firstDay)
            verify(first.pickable)
            verify(!pickerItem("scheduleDatePicker", "datePickerPrevious").enabled)
            const next = pickerItem("scheduleDatePicker", "datePickerNext")
            let steps = 0
            while (next.enabled && steps < 20) {
                mouseClick(next)
                ++steps
            }
            compare(steps, 12)
            const last = pickerItem("scheduleDatePicker", "datePickerDay_" + state.lastDay)
            verify(last.pickable)
            const lastDate = String(state.lastDay)
            const after = findChild(picker.contentItem, "datePickerDay_" + (state.lastDay + 1))
            if (after)
                verify(!after.pickable)
            // The grid lays the new month out on the next polish.
            tryVerify(() => last.x > 0 || last.y > 0)
            mouseClick(last)
            tryVerify(() => !picker.visible)
            compare(scheduleItem("scheduleDateButton").text,
                    lastDate.slice(6, 8) + "/" + lastDate.slice(4, 6) + "/" + lastDate.slice(0, 4))
        }

        // The clock's wheels set the time of day; "Cancelar" keeps it.
        function test_timePicker() {
            openSchedule()
            const before = composer.scheduleDialog.timeText
            const button = scheduleItem("scheduleTimeButton")
            const picker = findChild(loader.item, "scheduleTimePicker")
            mouseClick(button)
            tryVerify(() => picker.opened)
            // Each wheel opens already turned to the dialog's time (no spin
            // from 00): its current row sits in the middle, where the eye reads it.
            for (const [name, value] of [["timePickerHours", composer.scheduleDialog.hour],
                                         ["timePickerMinutes", composer.scheduleDialog.minute]]) {
                const wheel = pickerItem("scheduleTimePicker", name)
                compare(wheel.currentIndex, value)
                const middle = wheel.currentItem.mapToItem(wheel, 0, wheel.currentItem.height / 2).y
                verify(Math.abs(middle - wheel.height / 2) < 2, name + " not turned to " + value + ": " + middle)
            }
            pickerItem("scheduleTimePicker", "timePickerHours").currentIndex = 7
            mouseClick(pickerItem("scheduleTimePicker", "timePickerCancel"))
            tryVerify(() => !picker.visible)
            compare(button.text, before)
            mouseClick(button)
            tryVerify(() => picker.opened)
            pickerItem("scheduleTimePicker", "timePickerHours").currentIndex = 23
            pickerItem("scheduleTimePicker", "timePickerMinutes").currentIndex = 59
            mouseClick(pickerItem("scheduleTimePicker", "timePickerAccept"))
            tryVerify(() => !picker.visible)
            compare(button.text, "23:59")
        }

        // A time already past today is refused in the dialog, which stays
        // open with the reason; nothing is stored and the composer keeps
        // its text.
        function test_pastTimeRefusedInDialog() {
            clearList()
            harness.chat.composer.text = "tarde"
            const dialog = openSchedule()
            composer.scheduleDialog.pickTime(0, 0)
            mouseClick(scheduleItem("scheduleSubmit"))
            const error = scheduleItem("scheduleError")
            tryVerify(() => error.visible)
            compare(error.text, "La hora elegida ya pasó; elige una hora futura.")
            verify(dialog.visible)
            compare(harness.chat.composer.text, "tarde")
            compare(composer.scheduledCount(), 0)
        }

        // Delete removes one card and keeps the list open; "Cancelar todos"
        // empties this conversation's list and leaves bob's message.
        function test_deleteAndCancelAll() {
            clearList()
            harness.setCurrent("bob")
            clearList()
            for (const text of ["para bob"]) {
                harness.chat.composer.text = text
                const d = openSchedule()
                mouseClick(scheduleItem("scheduleSubmit"))
                tryVerify(() => !d.visible)
            }
            harness.setCurrent("#sala")
            for (const text of ["uno", "dos", "tres"]) {
                harness.chat.composer.text = text
                const d = openSchedule()
                mouseClick(scheduleItem("scheduleSubmit"))
                tryVerify(() => !d.visible)
            }
            const dialog = openList()
            compare(composer.scheduledList.count, 3)
            mouseClick(card("scheduledDelete_1"))
            tryCompare(composer.scheduledList, "count", 2)
            verify(dialog.visible)
            compare(composer.scheduledList.cards[0].message, "uno")
            compare(composer.scheduledList.cards[1].message, "tres")
            mouseClick(listItem("scheduledCancelAll"))
            tryVerify(() => !dialog.visible)
            compare(composer.scheduledCount(), 0)

            const empty = openList()
            verify(listItem("scheduledEmpty").visible)
            verify(!listItem("scheduledCancelAll").visible)
            verify(!listItem("scheduledCountBadge").visible)
            empty.close()
            tryVerify(() => !empty.visible)
            harness.setCurrent("bob")
            compare(composer.scheduledCount(), 1)
        }
    }
}
