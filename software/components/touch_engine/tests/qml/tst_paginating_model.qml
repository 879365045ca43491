import QtQuick 2.12
import QtTest 1.12
import DovuvEzir 1.0

TestCase {
    name: "PaginatingModel"

    ListModel {
        id: rows
        Component.onCompleted: {
            for (var i = 0; i < 25; ++i)
                append({ "label": "row " + i })
        }
    }

    PaginatingModel {
        id: pages
        pageSize: 10
    }

    Repeater {
        id: shown
        model: pages
        delegate: Item {
            property string text: label
        }
    }

    function init() {
        pages.sourceModel = rows
        pages.pageIndex = 0
    }

    function test_pagesOfTheSource_data() {
        return [
            { tag: "first", page: 0, count: 10, first: "row 0" },
            { tag: "second", page: 1, count: 10, first: "row 10" },
            { tag: "last, short", page: 2, count: 5, first: "row 20" },
        ]
    }

    function test_pagesOfTheSource(data) {
        pages.pageIndex = data.page
        compare(pages.count, data.count)
        compare(shown.count, data.count)
        compare(shown.itemAt(0).text, data.first)
    }

    function test_anIndexPastTheEndIsClamped() {
        pages.pageIndex = 9
        compare(pages.pageIndex, 2)
        compare(pages.count, 5)
        pages.pageIndex = -3
        compare(pages.pageIndex, 0)
    }

    function test_theSourceGrowing() {
        pages.pageIndex = 2
        rows.append({ "label": "row 25" })
        compare(pages.count, 6)
        rows.remove(25)
        compare(pages.count, 5)
    }
}
