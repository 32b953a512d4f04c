import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 800
    height: 640

    MessageSearchDialog {
        id: dialog
        search: harness && harness.ready ? harness.chat.search : null
    }

    TestCase {
        name: "MessageSearch"
        when: windowShown

        function init() {
            verify(harness && harness.ready, "the harness did not start")
            harness.setCurrent("#sala")
            dialog.open()
            tryVerify(() => dialog.opened)
            tryVerify(() => queryField().activeFocus)
        }
        function cleanup() {
            dialog.close()
            tryVerify(() => !dialog.visible)
            // Whatever a jump left running ends here.
            harness.advance(60000)
        }

        function queryField() { return findChild(dialog.contentItem, "searchQueryField") }
        function userField() { return findChild(dialog.contentItem, "searchUserField") }
        function countText() { return findChild(dialog.contentItem, "searchCountLabel").text }
        function list() { return findChild(dialog.contentItem, "searchResultList") }
        function typeText(text) {
            for (const ch of text)
                keyClick(ch === " " ? Qt.Key_Space : ch)
        }
        // The nicks of the listed rows, top to bottom.
        function nicks() {
            const view = list()
            const out = []
            for (let i = 0; i < view.count; ++i) {
                view.positionViewAtIndex(i, ListView.Contain)
                out.push(view.itemAtIndex(i).nick)
            }
            view.positionViewAtBeginning()
            return out
        }
        // The stored search answers on a later turn of the (test) clock.
        function settle() {
            harness.advance(0)
            wait(0)
        }
        function pick(button, key) {
            mouseClick(findChild(dialog.contentItem, button))
            const picker = findChild(dialog, "searchDatePicker")
            tryVerify(() => picker.opened)
            const day = findChild(picker.contentItem, "searchDatePickerDay_" + key)
            verify(day, "no day " + key)
            waitForRendering(picker.contentItem)
            mouseClick(day)
            tryVerify(() => !picker.visible)
            settle()
        }

        // Opening lists what is in memory only: without a filter the files
        // are not read.
        function test_opens_with_the_messages_in_memory() {
            settle()
            compare(countText(), "2 resultados")
            compare(list().count, 2)
            compare(findChild(dialog.contentItem, "searchEmptyLabel").visible, false)
            verify(!findChild(dialog.contentItem, "searchClearDatesButton").visible)
        }

        // Text and nick, typed; the files add what memory lacks, counted
        // apart, newest first.
        function test_finds_by_text_and_nick_data() {
            return [
                { tag: "text in memory and on disk", query: "concierto", user: "",
                  count: "3 resultados (2 guardados)", nicks: ["carla", "dora", "elena"] },
                { tag: "text, other case", query: "HOLA", user: "",
                  count: "2 resultados (1 guardado)", nicks: ["beto", "elena"] },
                { tag: "nick on disk only", query: "", user: "DOR",
                  count: "1 resultado (1 guardado)", nicks: ["dora"] },
                { tag: "text and nick", query: "concierto", user: "car",
                  count: "1 resultado", nicks: ["carla"] },
                { tag: "conversation name", query: "#sal", user: "",
                  count: "2 resultados", nicks: ["beto", "carla"] },
                { tag: "pattern characters", query: "(.*[", user: "",
                  count: "0 resultados", nicks: [] },
            ]
        }
        function test_finds_by_text_and_nick(data) {
            typeText(data.query)
            if (data.user !== "") {
                mouseClick(userField())
                typeText(data.user)
            }
            settle()
            compare(countText(), data.count)
            compare(nicks(), data.nicks)
            compare(findChild(dialog.contentItem, "searchEmptyLabel").visible, data.nicks.length === 0)
            if (data.nicks.length === 0)
                compare(findChild(dialog.contentItem, "searchEmptyLabel").text, "No se encontraron resultados")
        }

        // The query's letters are marked in the row as the message has them.
        function test_marks_the_query_in_the_text() {
            typeText("concierto")
            settle()
            const spans = list().itemAtIndex(0).spans
            compare(spans.map(s => s.text), ["¿Vamos al ", "CONCIERTO", " del sábado?"])
            compare(spans.map(s => s.highlighted), [false, true, false])
        }

        // A query of ten thousand characters is answered at once, and the
        // dialog goes on answering.
        function test_long_query_does_not_freeze() {
            const started = Date.now()
            queryField().text = "concierto ".repeat(1000)
            settle()
            compare(countText(), "0 resultados")
            queryField().text = "jazz"
            settle()
            compare(countText(), "1 resultado (1 guardado)")
            verify(Date.now() - started < 5000, "took " + (Date.now() - started) + " ms")
        }

        // The picker offers 1 January 2015 to tomorrow; "Desde" is the day's
        // start, "Hasta" its end, a crossed bound is cleared, and "Limpiar
        // fechas" shows while a date is set.
        function test_dates() {
            mouseClick(findChild(dialog.contentItem, "searchFromButton"))
            const picker = findChild(dialog, "searchDatePicker")
            tryVerify(() => picker.opened)
            compare(picker.firstDay, 20150101)
            compare(picker.lastDay, 20240511)
            compare(picker.chosenDay, 20240510)
            verify(findChild(picker.contentItem, "searchDatePickerDay_20240511").pickable)
            verify(!findChild(picker.contentItem, "searchDatePickerDay_20240512").pickable)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !picker.visible)
            verify(dialog.opened)
            compare(countText(), "2 resultados")

            pick("searchFromButton", 20240503)
            compare(findChild(dialog.contentItem, "searchFromButton").text, "Desde 05/03/2024")
            compare(countText(), "3 resultados (1 guardado)")
            verify(findChild(dialog.contentItem, "searchClearDatesButton").visible)

            pick("searchToButton", 20240503)
            compare(findChild(dialog.contentItem, "searchToButton").text, "Hasta 05/03/2024")
            compare(countText(), "1 resultado (1 guardado)")
            compare(nicks(), ["dora"])

            // "Hasta" before "Desde" lets "Desde" go.
            pick("searchToButton", 20240502)
            compare(findChild(dialog.contentItem, "searchFromButton").text, "Desde")
            compare(nicks(), ["elena"])

            mouseClick(findChild(dialog.contentItem, "searchClearDatesButton"))
            settle()
            compare(findChild(dialog.contentItem, "searchToButton").text, "Hasta")
            verify(!findChild(dialog.contentItem, "searchClearDatesButton").visible)
            compare(countText(), "2 resultados")
        }

        // Enter on the first hit brings it into view: its row is drawn
        // highlighted from when it is found, for six seconds.
        function test_enter_jumps_and_highlights() {
            typeText("vamos")
            settle()
            compare(countText(), "1 resultado")
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(harness.current(), "#sala")
            verify(harness.chat.timeline.deepLinkHighlight)
            harness.advance(harness.attemptMs)
            compare(harness.highlightedRows(), ["¿Vamos al CONCIERTO del sábado?"])
            harness.advance(harness.highlightMs - 1)
            compare(harness.highlightedRows(), ["¿Vamos al CONCIERTO del sábado?"])
            harness.advance(1)
            compare(harness.highlightedRows(), [])
            verify(!harness.chat.timeline.deepLinkHighlight)
        }

        // A hit of a closed private conversation, found on disk, opens that
        // conversation again; nothing is joined.
        function test_enter_on_a_stored_private_hit() {
            typeText("sigue en pie")
            settle()
            compare(countText(), "1 resultado (1 guardado)")
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(harness.current(), "elena")
            compare(harness.joins(), [])
        }

        // Keys typed quickly over a list that scrolls: each one narrows the
        // list while rows below the visible ones are still being made, and
        // no step of it warns.
        function test_typing_over_a_long_list_is_quiet() {
            failOnWarning(/DelegateModel|index out range/)
            dialog.close()
            tryVerify(() => !dialog.visible)
            harness.setExtraLines(80)
            dialog.open()
            tryVerify(() => dialog.opened)
            tryVerify(() => queryField().activeFocus)
            compare(list().count, 82)
            // Each pause lets the list start on the rows below the visible
            // ones; the next key empties or narrows it under them.
            for (let pause = 0; pause < 60; pause += 4) {
                queryField().text = ""
                wait(pause)
                typeText(pause % 8 === 0 ? "x" : "relleno 1")
            }
            queryField().text = ""
            typeText("relleno 1")
            settle()
            compare(countText(), "11 resultados")
            harness.setExtraLines(0)
        }

        // Enter does nothing before a search or Ctrl+G has selected a row.
        function test_enter_needs_a_selection() {
            keyClick(Qt.Key_Return)
            verify(dialog.opened)
            keyClick(Qt.Key_G, Qt.ControlModifier)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
        }
    }
}
