// The colour picker loading a mixed selection of 2000 colours, against
// converting the same colours with rgbToHsvF; one drag step of a reorderable
// layout of 200 cards, against QBoxLayout::setGeometry of the same layout;
// the IPv4 edit handling one typed digit.

#include "tarnix_core/util/colour.h"
#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/drag_box_layout.h"
#include "tarnix_widgets/input/ip_address_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Creates the application on first use or takes an existing one. Benchmarks with widgets must call
// it before constructing them.
QApplication &editorsBenchApplication()
{
    static int argc = 1;
    static char name[] = "editors_bench";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

std::vector<RGBData> editorsBenchColours()
{
    std::vector<RGBData> colours;
    // The channels wrap at 256, which mixes the colours: i = 300 gives red 44, green 52 (2100 -
    // 2048) and blue 60 (3900 - 3840).
    for (int i = 0; i < 2000; ++i)
        colours.push_back(RGBData{quint8(i), quint8(i * 7), quint8(i * 13), 255, 128, RGBData::All});
    return colours;
}

void BM_PickerSetColours(benchmark::State &state)
{
    editorsBenchApplication();
    ColourPicker picker;
    const std::vector<RGBData> colours = editorsBenchColours();
    for (auto _ : state)
        picker.setColours(colours);
}
BENCHMARK(BM_PickerSetColours)->Unit(benchmark::kMicrosecond);

void BM_PickerSetColoursReferenceConversion(benchmark::State &state)
{
    const std::vector<RGBData> colours = editorsBenchColours();
    for (auto _ : state) {
        float sum = 0;
        for (const RGBData &c : colours) {
            float h, s, v;
            Tarnix::rgbToHsvF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, h, s, v);
            // The sum gives all three results a use, so the conversion cannot be optimised away.
            sum += h + s + v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PickerSetColoursReferenceConversion)->Unit(benchmark::kMicrosecond);

// A column of 200 cards, each 30 px high, fills the 6000 px parent without margins or spacing, so
// card i starts at y = 30 * i. The parent is a widget, so the application must exist before this
// is constructed.
struct EditorsBenchCards
{
    EditorsBenchCards()
    {
        parent.resize(200, 200 * 30);
        layout = new DragBoxLayout(QBoxLayout::TopToBottom, &parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < 200; ++i) {
            auto *card = new QWidget;
            card->setFixedHeight(30);
            layout->addDraggableWidget(card);
            cards.push_back(card);
        }
        // Places the cards at once; otherwise the layout would wait for an event loop that does
        // not run here.
        layout->activate();
    }
    // Takes the height in parent coordinates and maps it to the card on each call, because the
    // card itself may move during a drag.
    void mouse(QWidget *w, QEvent::Type type, int parentY, Qt::MouseButtons buttons)
    {
        const QPoint pos = w->mapFrom(&parent, QPoint(100, parentY));
        // A move event names no changed button; the held ones travel in buttons.
        QMouseEvent event(type, pos, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    QWidget parent;
    DragBoxLayout *layout;
    std::vector<QWidget *> cards;
};

void BM_DragBoxLayoutDragStep(benchmark::State &state)
{
    editorsBenchApplication();
    EditorsBenchCards bench;
    // Card 100 covers y 3000 to 3029 at the start, so the press at 3015 lands in its middle.
    QWidget *card = bench.cards[100];
    bench.mouse(card, QEvent::MouseButtonPress, 3015, Qt::LeftButton);
    int y = 3015;
    int step = 40;
    for (auto _ : state) {
        y += step;
        // The drag turns round once it has passed a limit: from 3015 it reaches 5815 after 70
        // steps, the sign flips, and the next move goes to 5775. Each step is longer than a card
        // is high.
        if (y > 5800 || y < 200)
            step = -step;
        bench.mouse(card, QEvent::MouseMove, y, Qt::LeftButton);
        // Applies a pending layout change inside the timed step.
        bench.layout->activate();
    }
    // Ends the drag while the card and its layout still exist.
    bench.mouse(card, QEvent::MouseButtonRelease, y, Qt::NoButton);
}
BENCHMARK(BM_DragBoxLayoutDragStep)->Unit(benchmark::kMicrosecond);

void BM_DragBoxLayoutReferenceBoxGeometry(benchmark::State &state)
{
    editorsBenchApplication();
    EditorsBenchCards bench;
    for (auto _ : state) {
        // QBoxLayout skips its work when it is clean and the rectangle is unchanged, so each round
        // marks it dirty first.
        bench.layout->invalidate();
        // The qualified name calls the base class version, past an override in DragBoxLayout.
        bench.layout->QBoxLayout::setGeometry(bench.parent.rect());
    }
}
BENCHMARK(BM_DragBoxLayoutReferenceBoxGeometry)->Unit(benchmark::kMicrosecond);

void BM_IpEditTypedDigit(benchmark::State &state)
{
    editorsBenchApplication();
    IPAddressEdit edit;
    int digit = 0;
    for (auto _ : state) {
        // Every key replaces a selected octet, as the first key typed into a section does.
        state.PauseTiming();
        edit.setAddress(0x0A000001);
        edit.selectSection(digit % 4);
        state.ResumeTiming();
        // The digit key codes are consecutive, so the code is Key_0 plus the digit; the text
        // carries the character.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit, Qt::NoModifier, QString::number(digit));
        QApplication::sendEvent(&edit, &key);
        // Digits 0 to 9 go round the four sections: 8 and 9 land in sections 0 and 1, then the run
        // starts over with digit 0.
        digit = (digit + 1) % 10;
    }
}
BENCHMARK(BM_IpEditTypedDigit)->Unit(benchmark::kMicrosecond);

} // namespace
