/*
 * Draws widgets in a flat, rounded look on top of Fusion, with colours from a palette that is
 * loaded when the style is constructed. The painting methods take their geometry from
 * subElementRect and subControlRect, while pixelMetric and sizeFromContents reserve the room for
 * it, so a changed inset usually has to change in several of them. Elements without a case of
 * their own go on to QProxyStyle. The static look functions at the end take theme colours from the
 * style installed in QApplication, not from a particular object. VastelPaletteFile parses palette
 * text and reports each colour through a callback.
 */
#include "lumek_style/lumek_style.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stays at global scope. It
// makes sure the resources are registered even when they are linked in from a static library. The
// static local runs it once, however many styles are created.
static void lumekStyleInitResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(lumek_style);
        return true;
    }();
    (void)registered;
}

namespace {

// S(n) and iS(n).
qreal lsS(qreal n) { return dpiScaled(n); }
// Drops the fraction, so a sum of scaled parts can be smaller than the scaled sum. If dpiScaled
// multiplies by 1.25, lsIS(2) + lsIS(11) is 2 + 13 = 15, but lsIS(13) is 16. Code that has to line
// up must therefore add the same parts in the same way.
int lsIS(qreal n) { return int(dpiScaled(n)); }

// The square cap makes a line reach half the pen width past its end points, which matters when a
// line has to stay inside a rectangle.
QPen lsLinePen(const QColor& colour, qreal width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// Does not return Inactive, so controls keep their colours when their window loses the focus.
QPalette::ColorGroup lsGroupByState(const QStyleOption* option)
{
    return (option->state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
}

// Uses the group the option's palette is currently set to; lsOptionByState below chooses the group
// from the enabled flag instead.
QColor lsOption(const QStyleOption* option, QPalette::ColorRole role) { return option->palette.color(role); }

QColor lsOptionByState(const QStyleOption* option, QPalette::ColorRole role)
{
    return option->palette.color(lsGroupByState(option), role);
}

// Compares by class name, so a widget class can be tested without its header. A null widget gives
// false.
bool lsInherits(const QWidget* widget, const char* name) { return widget && widget->inherits(name); }

// Lightness above half darkens, otherwise lightens, by the given per cent.
QColor lsTowardsContrast(const QColor& colour, int darker, int lighter)
{
    // Qt applies these factors to the HSV value: darker(114) divides it by 1.14 and lighter(228)
    // multiplies it by 2.28. Pure black has the value 0, so lighter() leaves it black.
    return colour.lightnessF() > 0.5 ? colour.darker(darker) : colour.lighter(lighter);
}

} // namespace

// --- Palette file.

namespace VastelPaletteFile {

// Names are matched exactly, including case. An unknown name gives -1 and not 0, because 0 is a
// real role, QPalette::WindowText.
int standardRole(const QString& name)
{
    static const QMap<QString, int> roles = {
        {QStringLiteral("Window"), QPalette::Window},
        {QStringLiteral("WindowText"), QPalette::WindowText},
        {QStringLiteral("Base"), QPalette::Base},
        {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
        {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
        {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
        {QStringLiteral("Text"), QPalette::Text},
        {QStringLiteral("Button"), QPalette::Button},
        {QStringLiteral("ButtonText"), QPalette::ButtonText},
        {QStringLiteral("BrightText"), QPalette::BrightText},
        {QStringLiteral("Light"), QPalette::Light},
        {QStringLiteral("Midlight"), QPalette::Midlight},
        {QStringLiteral("Dark"), QPalette::Dark},
        {QStringLiteral("Mid"), QPalette::Mid},
        {QStringLiteral("Shadow"), QPalette::Shadow},
        {QStringLiteral("Highlight"), QPalette::Highlight},
        {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
        {QStringLiteral("Link"), QPalette::Link},
        {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
    };
    return roles.value(name, -1);
}

// The result tells just whether the file could be opened. A file without one usable line still
// gives true. The device is valid during the callback and is closed on return.
bool load(const QString& path, const std::function<void(QIODevice&)>& read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    read(file);
    return true;
}

// Handles two kinds of line. "#102030, accent" defines a variable, and "Button, accent, #808080"
// sets a role. After these two lines set() has been called with Button, #102030 and All, then with
// Button, #808080 and Disabled. Lines are handled in order, so a variable has to be defined above
// its first use. Lines that make no sense are skipped without an error.
void read(QIODevice& device, const std::function<void(const QString&, const QColor&, QPalette::ColorGroup)>& set)
{
    // The comma needs a whitespace character after it. "Button,#ffffff" stays one part and is
    // skipped below for having fewer than two.
    static const QRegularExpression separator(QStringLiteral(",\\s"));
    QMap<QString, QColor> variables;
    // A variable wins over a built-in colour name of the same spelling. Text that is neither gives
    // an invalid colour, which the code below tests for before it calls set().
    const auto lookUp = [&](const QString& text) {
        const auto found = variables.constFind(text);
        if (found != variables.constEnd())
            return *found;
        return QColor::isValidColor(text) ? QColor(text) : QColor();
    };
    QByteArray line;
    while (!device.atEnd()) {
        // The size limit keeps a file without line ends from being read into memory as one huge
        // line. The two extra characters leave room for the line end.
        line = device.readLine(MaxLineLength + 2);
        if (line.size() > MaxLineLength && !line.endsWith('\n')) {
            // The rest of an over-long line goes with it.
            while (!device.atEnd() && !line.endsWith('\n'))
                line = device.readLine(MaxLineLength + 2);
            // By now the end of the long line, or of the file, has been read. Without that loop
            // its tail would be parsed as a line of its own.
            continue;
        }
        // Removes Windows line ends as well; a '\r' left on the last field would make its colour
        // or variable name unknown.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Empty fields vanish and the later ones move up: "Button, , #ffffff" gives two parts, so
        // the white becomes the main colour and not the disabled one.
        const QStringList parts = QString::fromLocal8Bit(line).split(separator, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        // In a definition the colour comes first and the name second. The first definition of a
        // name stays, and later ones are ignored.
        if (parts[0].startsWith(QLatin1Char('#'))) {
            if (!variables.contains(parts[1]))
                variables.insert(parts[1], QColor(parts[0]));
            continue;
        }
        const QColor all = lookUp(parts[1]);
        if (!all.isValid())
            continue;
        set(parts[0], all, QPalette::All);
        // The disabled colour has to come after the call with All, because a QPalette that is
        // given All overwrites its disabled group too. A bad third field leaves the main colour in
        // place.
        if (parts.size() > 2) {
            const QColor disabled = lookUp(parts[2]);
            if (disabled.isValid())
                set(parts[0], disabled, QPalette::Disabled);
        }
    }
}

} // namespace VastelPaletteFile

// --- Style.

LumekStyle::LumekStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), oPalette(QApplication::palette())
{
    // The resources have to be registered before load(), or files bundled in them could not be
    // found. oPalette begins as a copy of the application palette, so roles that load() does not
    // touch keep the application's colours.
    lumekStyleInitResources();
    oPalette.load();
}

LumekStyle::~LumekStyle() = default;

QPalette LumekStyle::standardPalette() const { return oPalette; }

// Reports combo box animation as off whatever the application setting says; other effects follow
// QApplication.
bool LumekStyle::isEffectEnabled(const QStyle*, Qt::UIEffect effect)
{
    return effect == Qt::UI_AnimateCombo ? false : QApplication::isEffectEnabled(effect);
}

// Reads the style's own palette, not the one in the option, so a palette set on a single widget
// does not change what is drawn with this colour.
QColor LumekStyle::themeColour(QPalette::ColorRole role, const QStyleOption* option) const
{
    return oPalette.color(lsGroupByState(option), role);
}

// Adjusts a widget once Fusion has polished it. The branches form one chain and the first match
// wins, so a class derived from an earlier one does not reach a later branch. Several classes are
// tested by name, which needs no header for CardButton or ColourButton.
void LumekStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!widget)
        return;
    if (widget->inherits("QToolButton")) {
        // CardButton passes the QToolButton test as well, and leaves here with its palette
        // unchanged.
        if (widget->inherits("CardButton"))
            return;
        // PE_PanelButtonTool paints no background unless the mouse is over the button, so the text
        // lies on the window and takes the window's text colour. setColor without a group writes
        // all groups, which is why the disabled colour is set second.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::ButtonText, oPalette.color(QPalette::WindowText));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, oPalette.color(QPalette::Disabled, QPalette::WindowText));
        widget->setPalette(palette);
    } else if (widget->inherits("QAbstractScrollArea")) {
        // Text editors keep their own background; other scroll areas blend into the window.
        if (widget->inherits("QTextEdit"))
            return;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            area->viewport()->setBackgroundRole(QPalette::Window);
    } else if (widget->inherits("QToolBar")) {
        widget->setBackgroundRole(QPalette::Window);
    } else if (widget->inherits("QTabBar")) {
        // WA_Hover makes Qt repaint the bar as the mouse enters and leaves, which the hover fill
        // in CE_TabBarTabShape depends on.
        widget->setAttribute(Qt::WA_Hover);
        widget->setFocusPolicy(Qt::StrongFocus);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QAbstractItemView* view = combo->view();
        if (!view)
            return;
        QWidget* popup = view->window();
        // The view normally sits in a popup window of its own. The comparison makes sure that the
        // flags are not applied to the window that holds the combo box. With a translucent
        // background the area outside the rounded corners is not filled.
        if (popup && popup != combo->window()) {
            popup->setWindowFlags(popup->windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
            popup->setAttribute(Qt::WA_TranslucentBackground);
        }
        // CE_ShapedFrame takes the border from AlternateBase and the fill from Window. With these
        // two roles replaced, the popup frame gets a border in the Highlight colour and a fill in
        // the Base colour.
        if (QWidget* frame = view->parentWidget()) {
            QPalette palette = frame->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::Base));
            palette.setColor(QPalette::AlternateBase, palette.color(QPalette::Highlight));
            frame->setPalette(palette);
            frame->setContentsMargins(lsIS(2), lsIS(2), lsIS(2), lsIS(2));
        }
        if (auto* list = qobject_cast<QListView*>(view)) {
            // The scroll bar handle is drawn in AlternateBase, and the list's own AlternateBase is
            // set to Base further down. The bars therefore get the combo box colours explicitly.
            // Setting the role to its own value marks it as set, so the list's palette does not
            // replace it when palettes are inherited.
            QPalette bars = combo->palette();
            bars.setColor(QPalette::AlternateBase, bars.color(QPalette::AlternateBase));
            list->horizontalScrollBar()->setPalette(bars);
            list->verticalScrollBar()->setPalette(bars);
            list->setSpacing(lsIS(2));
            list->setFrameStyle(QFrame::Box);
            list->setLineWidth(lsIS(4));
            // CE_ShapedFrame draws the border in AlternateBase, so making it equal to Base leaves
            // the list without a visible line in another colour inside the popup frame.
            QPalette palette = list->palette();
            palette.setColor(QPalette::AlternateBase, palette.color(QPalette::Base));
            list->setPalette(palette);
        }
    } else if (auto* box = qobject_cast<QDialogButtonBox*>(widget)) {
        // Colours the buttons that are in the box at this moment; one added later keeps its
        // palette until the box is polished again. The colours come through installedPalette(),
        // which asks QApplication for its style and does not use this object.
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            if (role == QDialogButtonBox::AcceptRole)
                button->setPalette(positiveButtonPalette());
            else if (role == QDialogButtonBox::DestructiveRole)
                button->setPalette(negativeButtonPalette());
        }
        box->setCenterButtons(true);
    } else if (widget->inherits("ColourButton")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Button, oPalette.color(QPalette::AlternateBase));
        widget->setPalette(palette);
    }
}

// --- Drawing helpers.

void LumekStyle::drawRoundedFrame(QPainter* painter, const QRectF& rect, const QPen& pen, const QBrush& brush,
                                  qreal radius)
{
    // A pen is centred on the outline it draws, so half of it would fall outside the rectangle.
    // The outline is moved in by half the pen width: with a pen of 2 and a rectangle from 0 to 100
    // it runs from 1 to 99, and the stroke covers 0 to 100. Without a pen the fill takes the full
    // rectangle.
    painter->save();
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF frame = rect;
    if (pen.style() != Qt::NoPen) {
        const qreal half = pen.widthF() / 2;
        frame.adjust(half, half, -half, -half);
    }
    // The radius is scaled here. Qt limits it to half the side, so a value that is too large gives
    // round ends and not a broken shape.
    painter->drawRoundedRect(frame, lsS(radius), lsS(radius), Qt::AbsoluteSize);
    painter->restore();
}

// An invalid colour means that the part is left out: QColor() as border gives a plain fill, and
// QColor() as fill gives an empty frame.
void LumekStyle::drawFrame(QPainter* painter, const QRectF& rect, const QColor& border, const QColor& fill, qreal radius)
{
    const QPen pen = border.isValid() ? lsLinePen(border, lsIS(2)) : QPen(Qt::NoPen);
    const QBrush brush = fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush);
    drawRoundedFrame(painter, rect, pen, brush, radius);
}

void LumekStyle::drawChevron(QPainter* painter, Qt::ArrowType arrow, const QRectF& r, const QPen& pen)
{
    // The middle point is the tip, in the centre of one edge, and the other two are the ends of
    // the opposite edge. They lie on the edges of r, so the stroke reaches past r by about half
    // the pen width; callers that need it inside pass a smaller rectangle. Qt::NoArrow draws
    // nothing.
    QPolygonF points;
    switch (arrow) {
    case Qt::UpArrow: points << r.bottomLeft() << QPointF(r.center().x(), r.top()) << r.bottomRight(); break;
    case Qt::DownArrow: points << r.topLeft() << QPointF(r.center().x(), r.bottom()) << r.topRight(); break;
    case Qt::LeftArrow: points << r.topRight() << QPointF(r.left(), r.center().y()) << r.bottomRight(); break;
    case Qt::RightArrow: points << r.topLeft() << QPointF(r.right(), r.center().y()) << r.bottomLeft(); break;
    default: return;
    }
    const QPainter::RenderHints hints = painter->renderHints();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points);
    painter->restore();
    painter->setRenderHints(hints, true);
}

// The scaled 4 is a radius, so the dot is 8 scaled units wide around the given centre.
void LumekStyle::drawDot(QPainter* painter, const QPointF& centre, const QBrush& brush)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawEllipse(centre, lsS(4), lsS(4));
    painter->restore();
}

// A smaller factor gives a stronger change, and it must be above zero. For 0.75 a light colour
// gets darker(133) and a dark one lighter(266); for 0.875 they get darker(114) and lighter(228).
// Light colours thus end up at about the factor times their old value.
QColor LumekStyle::shade(const QColor& colour, qreal factor)
{
    if (colour.lightnessF() > 0.5)
        return colour.darker(int(100 / factor));
    return colour.lighter(int(200 / factor));
}

// Icons are cached by direction and pixel ratio. The colours of oPalette are painted into them, so
// the cache would have to be cleared if oPalette changed after the first call.
QIcon LumekStyle::arrowIcon(Qt::ArrowType arrow, int devicePixelRatio) const
{
    const std::pair<int, int> key(int(arrow), devicePixelRatio);
    const auto found = oArrowIcons.constFind(key);
    if (found != oArrowIcons.constEnd())
        return *found;
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        // The pixmap is allocated in device pixels and then told its ratio, so the painter below
        // works in logical units. With a side of 16 and a ratio of 2 it has 32 by 32 pixels, but
        // is still drawn on as 16 by 16.
        const int side = lsIS(16);
        QPixmap pixmap(side * devicePixelRatio, side * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const QColor colour = oPalette.color(mode == QIcon::Normal ? QPalette::Active : QPalette::Disabled,
                                             QPalette::WindowText);
        const bool vertical = arrow == Qt::UpArrow || arrow == Qt::DownArrow;
        const QSizeF box = vertical ? QSizeF(lsS(11), lsS(6)) : QSizeF(lsS(6), lsS(11));
        // Centres the arrow: with a side of 16, an up or down arrow of 11 by 6 starts at 2.5 and
        // 5.
        const QRectF rect(QPointF((side - box.width()) / 2, (side - box.height()) / 2), box);
        drawChevron(&painter, arrow, rect, lsLinePen(colour, lsS(2)));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap, mode, QIcon::Off);
    }
    oArrowIcons.insert(key, icon);
    return icon;
}

// Uses the same arrow sizes as arrowIcon, but paints straight into the middle of the option's
// rectangle. It also has a hover colour, which a disabled item does not get.
void LumekStyle::drawArrow(Qt::ArrowType arrow, const QStyleOption* option, QPainter* painter) const
{
    const bool vertical = arrow == Qt::UpArrow || arrow == Qt::DownArrow;
    const QSizeF box = vertical ? QSizeF(lsS(11), lsS(6)) : QSizeF(lsS(6), lsS(11));
    QRectF rect(QPointF(), box);
    rect.moveCenter(QRectF(option->rect).center());
    const bool hover = (option->state & State_Enabled) && (option->state & State_MouseOver);
    const QColor colour = themeColour(hover ? QPalette::Button : QPalette::WindowText, option);
    drawChevron(painter, arrow, rect, lsLinePen(colour, lsS(2)));
}

void LumekStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Inside a menu the button gets no panel, so the menu background stays visible.
    if (lsInherits(widget, "QMenu"))
        return;
    const QColor c = lsOptionByState(option, QPalette::Button);
    QColor fill = c;
    QColor border = c;
    // Pressed or checked wins over hover and is shaded more strongly. A disabled button skips this
    // block, so its border equals its fill and it looks flat.
    if (option->state & State_Enabled) {
        if (option->state & (State_Sunken | State_On))
            fill = shade(c, 0.75);
        else if (option->state & State_MouseOver)
            fill = shade(c, 0.875);
        border = lsTowardsContrast(c, 114, 228);
    }
    drawRoundedFrame(painter, option->rect, lsLinePen(border, lsS(1)), QBrush(fill), 6);
    if (option->state & State_HasFocus) {
        // The focus ring lies inside the panel. It uses the stronger pair of factors, 133 and 266
        // against 114 and 228 for the border, to stand out from the fill.
        const int inset = lsIS(4);
        drawRoundedFrame(painter, QRectF(option->rect.adjusted(inset, inset, -inset, -inset)),
                         lsLinePen(lsTowardsContrast(c, 133, 266), lsS(1)), Qt::NoBrush, lsIS(2));
    }
}

// Shared by line edits, spin boxes and combo boxes, so the three look alike. Focus shows as a
// border in the Button colour.
void LumekStyle::drawFieldFrame(const QStyleOption* option, QPainter* painter) const
{
    const QColor border = lsOptionByState(option, (option->state & State_HasFocus) ? QPalette::Button : QPalette::AlternateBase);
    drawFrame(painter, option->rect, border, lsOptionByState(option, QPalette::Base), 6);
}

void LumekStyle::drawCheckBoxIndicator(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // The state has three cases. Off gives an outline on the window colour, On a filled box with a
    // tick, and NoChange a filled box with a hole. When disabled, the outline and the filled box
    // turn to AlternateBase.
    const bool enabled = option->state & State_Enabled;
    const bool off = option->state & State_Off;
    const QColor border = !enabled ? lsOption(option, QPalette::AlternateBase)
                                   : lsOption(option, off ? QPalette::WindowText : QPalette::Button);
    const QColor fill = off ? lsOption(option, QPalette::Window)
                            : lsOption(option, enabled ? QPalette::Button : QPalette::AlternateBase);
    drawFrame(painter, option->rect, border, fill, lsInherits(widget, "QMenu") ? 2 : 6);
    if (option->state & State_NoChange) {
        // Painting a smaller square in the window colour leaves a thick ring as the sign for
        // "partly checked".
        const QColor window = lsOption(option, QPalette::Window);
        drawFrame(painter, option->rect.adjusted(4, 4, -4, -4), window, window, 2);
    } else if (option->state & State_On) {
        // The tick is 8 wide and 6 high and centred in the box. For a box of 20 by 20 at the
        // origin, c is 6 and d is 7, so it runs from (6, 11) through (8, 13) to (14, 7).
        const QRect& r = option->rect;
        const int c = r.x() + (r.width() - 8) / 2;
        const int d = r.y() + (r.height() - 6) / 2;
        QPainterPath mark;
        mark.moveTo(c, d + 4);
        mark.lineTo(c + 2, d + 6);
        mark.lineTo(c + 8, d);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(lsLinePen(lsOptionByState(option, QPalette::ButtonText), lsS(2)));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(mark);
        painter->restore();
    }
}

void LumekStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
    case PE_IndicatorItemViewItemDrop:
        drawRoundedFrame(painter, option->rect, lsLinePen(lsOption(option, QPalette::Button), lsS(1)), Qt::NoBrush,
                         lsIS(10));
        return;
    case PE_FrameTabWidget: {
        // Draws just the line along the top of the pane. It is moved down by half its width, so
        // the stroke starts at the edge of the rectangle and does not fall outside it.
        const qreal width = lsS(2);
        painter->save();
        painter->setPen(lsLinePen(lsOption(option, QPalette::AlternateBase), width));
        const QPointF down(0, width / 2);
        painter->drawLine(QPointF(option->rect.topLeft()) + down, QPointF(option->rect.topRight()) + down);
        painter->restore();
        return;
    }
    case PE_PanelButtonCommand: drawButtonPanel(option, painter, widget); return;
    case PE_PanelButtonTool:
        // The background appears on hover. A checked button is told apart by its text colour,
        // which CE_ToolButtonLabel sets.
        if ((option->state & State_Enabled) && (option->state & State_MouseOver)) {
            const QColor colour = lsOption(option, QPalette::AlternateBase);
            drawFrame(painter, option->rect, colour, colour, 2);
        }
        return;
    case PE_PanelLineEdit:
        // A line edit without a frame reports a line width of 0. That holds for the editor inside
        // a spin box, whose frame drawSpinBox has already painted, so no second frame appears.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option))
            if (frame->version >= 3 && frame->lineWidth > 0)
                drawFieldFrame(option, painter);
        return;
    case PE_IndicatorArrowUp: drawArrow(Qt::UpArrow, option, painter); return;
    case PE_IndicatorArrowDown: drawArrow(Qt::DownArrow, option, painter); return;
    case PE_IndicatorArrowLeft: drawArrow(Qt::LeftArrow, option, painter); return;
    case PE_IndicatorArrowRight: drawArrow(Qt::RightArrow, option, painter); return;
    case PE_IndicatorBranch:
        // Items without children get nothing here, so the tree shows no connecting lines.
        if (option->state & State_Children)
            drawArrow((option->state & State_Open) ? Qt::DownArrow : Qt::RightArrow, option, painter);
        return;
    case PE_IndicatorCheckBox: drawCheckBoxIndicator(option, painter, widget); return;
    case PE_IndicatorRadioButton: {
        // Both states are rings and differ in pen width. In a rectangle of 20, the checked ring
        // with a pen of 5 leaves a hole 10 wide, and the unchecked one with a pen of 2 leaves 16.
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const QColor colour = !enabled ? lsOption(option, QPalette::AlternateBase)
                                       : lsOption(option, on ? QPalette::Button : QPalette::WindowText);
        drawRoundedFrame(painter, option->rect, lsLinePen(colour, on ? lsIS(5) : lsIS(2)), Qt::NoBrush,
                         option->rect.width() / 2.0);
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        // State_Horizontal describes the tool bar, so a horizontal bar gets an upright line. The
        // position across the rectangle is counted from 0, so the rectangle has to start at 0 in
        // that direction.
        const qreal thickness = lsS(2);
        const QBrush brush = option->palette.brush(QPalette::AlternateBase);
        if (option->state & State_Horizontal)
            painter->fillRect(QRectF((option->rect.width() - thickness) / 2, option->rect.top(), thickness,
                                     option->rect.height()),
                              brush);
        else
            painter->fillRect(QRectF(option->rect.left(), (option->rect.height() - thickness) / 2,
                                     option->rect.width(), thickness),
                              brush);
        return;
    }
    // Painting nothing lets the background show between two scroll bars.
    case PE_PanelScrollAreaCorner: return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void LumekStyle::drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button)
        return;
    // Without an icon the text is centred in the full rectangle. With one, icon and text are
    // centred together as a block, and the text then starts right beside the icon.
    QRect textRect = button->rect;
    int alignment = Qt::AlignCenter;
    if (!button->icon.isNull()) {
        const bool enabled = button->state & State_Enabled;
        const QIcon::Mode mode = !enabled ? QIcon::Disabled
                                 : (button->state & State_HasFocus) ? QIcon::Active
                                                                     : QIcon::Normal;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        const QPixmap pixmap = button->icon.pixmap(window, button->iconSize, mode, state);
        // Pixmap sizes are in device pixels: 32 pixels at a ratio of 2 take up 16 units here.
        const int w = int(pixmap.width() / pixmap.devicePixelRatio());
        const int h = int(pixmap.height() / pixmap.devicePixelRatio());
        const int t = button->fontMetrics.boundingRect(button->rect, Qt::AlignVCenter, button->text).width();
        const QRect& r = button->rect;
        // The gap between icon and text is 4. For a width of 100, an icon of 16 and a text of 40,
        // the icon starts at (100 - 16 - 44) / 2 = 20 and the text at 40, which leaves 20 free on
        // either side.
        QRect iconRect(r.left() + (r.width() - w - (button->text.isEmpty() ? 0 : t + 4)) / 2,
                       r.top() + (r.height() - h) / 2, w, h);
        // visualRect mirrors the icon for right-to-left layouts, so there the text gives up room
        // on its right side. The extra 1 in the other branch is needed because QRect::right() is
        // the last column inside the rectangle.
        iconRect = visualRect(button->direction, r, iconRect);
        if (button->direction == Qt::RightToLeft)
            textRect.setRight(iconRect.left() - 4);
        else
            textRect.setLeft(iconRect.right() + 4 + 1);
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        painter->drawPixmap(iconRect, pixmap);
    }
    drawItemText(painter, textRect, alignment | Qt::TextShowMnemonic, button->palette, button->state & State_Enabled,
                 button->text, QPalette::ButtonText);
}

void LumekStyle::drawProgressChunk(const QStyleOption* option, QPainter* painter) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar || bar->version < 2)
        return;
    const QRect& r = bar->rect;
    QRectF chunk;
    // Equal limits mean that the length of the work is unknown. A chunk a quarter as wide as the
    // bar then moves to and fro as progress grows. With a width of 100 the span is 75: progress 30
    // puts it at 30, 75 at the far end, and 150 back at 0. The test on span avoids a division by
    // zero.
    if (bar->minimum == bar->maximum) {
        const int width = r.width() / 4;
        const int span = r.width() - width;
        const qreal position = span > 0 ? (1 - std::fabs(1 - std::fmod(qreal(bar->progress) / span, 2))) * span : 0;
        chunk = QRectF(position, r.top(), width, r.height());
    } else {
        // The chunk grows from a circle as wide as the bar is high to the full width, so its round
        // ends keep their shape. For a bar of 210 by 10 at 40 of 100, it is 200 * 40 / 100 + 10 =
        // 90 wide. 64-bit values keep the product and the range from overflowing.
        const qint64 width = qint64(r.width() - r.height()) * (qint64(bar->progress) - bar->minimum) /
                                 (qint64(bar->maximum) - bar->minimum) +
                             r.height();
        chunk = QRectF(r.left(), r.top(), qreal(width), r.height());
    }
    drawRoundedFrame(painter, chunk, Qt::NoPen, lsOption(option, QPalette::Button), chunk.height() / 2);
}

void LumekStyle::drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!combo)
        return;
    const int inset = lsIS(10);
    // Just the sideways inset survives, as the next two lines put top and bottom back to the full
    // height. That leaves tall text room to be centred vertically.
    QRect edit = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget).adjusted(inset, inset, -inset, -inset);
    edit.setTop(combo->rect.top());
    edit.setBottom(combo->rect.bottom());
    if (!combo->currentIcon.isNull()) {
        QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        const QPixmap pixmap = combo->currentIcon.pixmap(
            window, combo->iconSize, (combo->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        const QRect box = alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter,
                                      QSize(combo->iconSize.width() + lsIS(4), edit.height()), edit);
        drawItemPixmap(painter, box, Qt::AlignCenter, pixmap);
        // The text starts behind the box reserved for the icon, which is the icon width plus 4
        // scaled units.
        edit.setLeft(edit.left() + combo->iconSize.width() + lsIS(4));
    }
    // An editable combo box shows its text in a line edit of its own, so drawing it here too would
    // print it twice.
    if (!combo->currentText.isEmpty() && !combo->editable)
        drawItemText(painter, edit, visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter), combo->palette,
                     combo->state & State_Enabled, combo->currentText, QPalette::Text);
}

void LumekStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element) {
    case CE_PushButton:
        // The panel takes the full rectangle and the label the inner one from
        // SE_PushButtonContents. Both go through the virtual methods, so a derived style can
        // replace either part.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            drawPrimitive(PE_PanelButtonCommand, button, painter, widget);
            QStyleOptionButton label = *button;
            label.rect = subElementRect(SE_PushButtonContents, button, widget);
            drawControl(CE_PushButtonLabel, &label, painter, widget);
        }
        return;
    case CE_PushButtonLabel: drawPushButtonLabel(option, painter, widget); return;
    case CE_CheckBox:
    case CE_RadioButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const bool check = element == CE_CheckBox;
            // One copy of the option serves the indicator and then the label, with its rectangle
            // replaced before each call. The indicator state is therefore the same as that of the
            // button.
            QStyleOptionButton part = *button;
            part.rect = subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, button, widget);
            drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &part, painter, widget);
            part.rect = subElementRect(check ? SE_CheckBoxContents : SE_RadioButtonContents, button, widget);
            drawControl(check ? CE_CheckBoxLabel : CE_RadioButtonLabel, &part, painter, widget);
            // The focus ring shows once the focus was moved by keyboard, not after a plain mouse
            // click.
            if ((button->state & State_HasFocus) && (button->state & State_KeyboardFocusChange)) {
                if (check) {
                    QStyleOptionFocusRect focus;
                    // Assigns the part common to style options, such as state and palette; the
                    // rectangle is then replaced by that of the ring.
                    focus.QStyleOption::operator=(*button);
                    focus.rect = subElementRect(SE_CheckBoxFocusRect, button, widget);
                    drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
                } else {
                    drawRoundedFrame(painter, subElementRect(SE_RadioButtonFocusRect, button, widget),
                                     lsLinePen(lsOption(option, QPalette::Button), lsS(1)), Qt::NoBrush,
                                     button->rect.width() / 2.0);
                }
            }
        }
        return;
    case CE_TabBarTabShape:
        // The tab itself has no shape besides this hover fill. The selected tab is marked by the
        // label's colour and underline.
        if (option->state & State_MouseOver)
            painter->fillRect(option->rect, lsOption(option, QPalette::AlternateBase));
        return;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            if (tab->version < 3)
                return;
            // The insets of 10 and 8 match the tab spaces of 20 and 16 in pixelMetric, which add
            // room for both sides.
            const QRect inset = tab->rect.adjusted(lsIS(10), lsIS(8), -lsIS(10), -lsIS(8));
            const bool selected = tab->state & State_Selected;
            painter->save();
            painter->setPen(lsOption(option, selected ? QPalette::Button : QPalette::WindowText));
            painter->drawText(inset, Qt::AlignCenter, tab->text);
            if (selected) {
                // Half the pen width is taken off so that the underline does not run past the
                // lower edge of the tab.
                const qreal y = tab->rect.bottom() - lsS(2) / 2;
                painter->setPen(lsLinePen(lsOption(option, QPalette::Button), lsS(2)));
                painter->drawLine(QPointF(inset.left(), y), QPointF(inset.right(), y));
            }
            painter->restore();
        }
        return;
    case CE_ProgressBarGroove:
        // Reads the disabled colour for an enabled bar too, so the groove does not change with the
        // state.
        drawRoundedFrame(painter, option->rect, Qt::NoPen, option->palette.color(QPalette::Disabled, QPalette::AlternateBase),
                         option->rect.height() / 2.0);
        return;
    case CE_ProgressBarContents: drawProgressChunk(option, painter); return;
    // Leaves out the percentage text.
    case CE_ProgressBarLabel: return;
    case CE_ToolButtonLabel:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            // The option is const, so the checked colour goes into a copy, and the base style then
            // lays out icon and text as usual.
            QStyleOptionToolButton copy = *tool;
            if (tool->state & State_On)
                copy.palette.setColor(QPalette::ButtonText, lsOption(option, QPalette::Link));
            QProxyStyle::drawControl(element, &copy, painter, widget);
        }
        return;
    case CE_Splitter: {
        const bool hover = (option->state & State_Enabled) && (option->state & State_MouseOver);
        painter->fillRect(option->rect, lsOptionByState(option, hover ? QPalette::Button : QPalette::AlternateBase));
        return;
    }
    case CE_ComboBoxLabel: drawComboBoxLabel(option, painter, widget); return;
    case CE_ShapedFrame:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            if (frame->version < 3)
                return;
            switch (frame->frameShape) {
            case QFrame::Box:
            case QFrame::Panel:
            case QFrame::StyledPanel:
                drawFrame(painter, frame->rect, lsOptionByState(option, QPalette::AlternateBase),
                          lsOptionByState(option, QPalette::Window), 6);
                break;
            case QFrame::HLine:
            case QFrame::VLine:
                // Fills the whole rectangle of the line widget, so its thickness is the height or
                // width the widget was given. Frame shapes without a case here draw nothing.
                painter->fillRect(frame->rect, frame->palette.color(QPalette::Active, QPalette::AlternateBase));
                break;
            default: break;
            }
        }
        return;
    default: QProxyStyle::drawControl(element, option, painter, widget);
    }
}

QRect LumekStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    const QRect& r = option->rect;
    switch (element) {
    case SE_PushButtonContents:
        if (qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const int inset = lsIS(12);
            return visualRect(option->direction, r, r.adjusted(inset, inset, -inset, -inset));
        }
        return QRect();
    case SE_CheckBoxIndicator:
    // The indicator stands 4 from the left edge, counted from 0 and not from the rectangle's left
    // side, and is centred vertically.
    case SE_RadioButtonIndicator: return QRect(lsIS(4), (r.height() - lsIS(20)) / 2, lsIS(20), lsIS(20));
    case SE_CheckBoxContents:
    // The label starts after the margin of 4, the indicator of 20 and a gap of 8, which makes 32.
    // CT_CheckBox reserves the same amount as 28 + 4, so these have to change together.
    case SE_RadioButtonContents: return r.adjusted(lsIS(4) + 2 * lsIS(4) + lsIS(20), 0, 0, 0);
    case SE_CheckBoxFocusRect:
    // 28 is the indicator of 20 with 4 on either side, so the ring surrounds it evenly.
    case SE_RadioButtonFocusRect: return QRect(0, (r.height() - lsIS(28)) / 2, lsIS(28), lsIS(28));
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel: return r;
    case SE_TabWidgetTabContents:
        // The extra 2 at the top keep the page clear of the line that PE_FrameTabWidget draws
        // there.
        return QProxyStyle::subElementRect(SE_TabWidgetTabPane, option, widget)
            .adjusted(lsIS(4), lsIS(4) + lsIS(2), -lsIS(4), -lsIS(4));
    case SE_LineEditContents:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            if (frame->version >= 3) {
                const int inset = lsIS(10);
                return visualRect(option->direction, r, r.adjusted(inset, inset, -inset, -inset));
            }
        }
        return QRect();
    default: return QProxyStyle::subElementRect(element, option, widget);
    }
}

void LumekStyle::drawSpinBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (!spin)
        return;
    if (spin->frame)
        drawFieldFrame(spin, painter);
    if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
        return;
    // The arrows lie 6 away from the middle and are 6 high. With a height of 40 the upper one
    // covers 8 to 14 and the lower one 26 to 32.
    const int height = spin->rect.height();
    const auto chevron = [&](SubControl control, bool canStep, Qt::ArrowType arrow, int y) {
        const QRect sub = subControlRect(CC_SpinBox, spin, control, widget);
        // The box is narrower than the sub-control by the pen width and moved in by half of it. A
        // column of 13 gives an arrow of 11, and the stroke stays inside.
        const QRect box(int(sub.x() + lsS(2) / 2), y, int(sub.width() - lsS(2)), lsIS(6));
        // At the end of the range stepEnabled lacks the flag, so that arrow turns to the disabled
        // colour and does not react to the mouse, while the other stays active.
        const bool active = spin->activeSubControls == control && canStep;
        const QPalette::ColorGroup group = (spin->state & State_Enabled) && canStep ? QPalette::Active : QPalette::Disabled;
        const QColor colour = oPalette.color(group, active ? QPalette::Button : QPalette::Text);
        drawChevron(painter, arrow, box, lsLinePen(colour, lsS(2)));
    };
    chevron(SC_SpinBoxUp, spin->stepEnabled & QAbstractSpinBox::StepUpEnabled, Qt::UpArrow,
            int(height / 2 - lsS(6) - lsS(6)));
    chevron(SC_SpinBoxDown, spin->stepEnabled & QAbstractSpinBox::StepDownEnabled, Qt::DownArrow,
            int(height / 2 + lsS(6)));
}

void LumekStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (control) {
    case CC_SpinBox: drawSpinBox(option, painter, widget); return;
    case CC_ComboBox: {
        drawFieldFrame(option, painter);
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo)
            return;
        const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        const int h = lsIS(6);
        // Same arrow geometry as in drawSpinBox, but centred in the full height.
        const QRect box(arrow.x() + int(lsS(2) / 2), arrow.y() + (arrow.height() - h) / 2, int(arrow.width() - lsS(2)), h);
        const bool active = (combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Enabled);
        drawChevron(painter, Qt::DownArrow, box, lsLinePen(themeColour(active ? QPalette::Button : QPalette::Text, option), lsS(2)));
        return;
    }
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Just the handle is painted, with no groove and no arrow buttons. The radius is half
            // the bar's thickness, which gives the handle round ends.
            const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            const qreal thickness = bar->orientation == Qt::Horizontal ? bar->rect.height() : bar->rect.width();
            drawRoundedFrame(painter, handle, Qt::NoPen, lsOption(option, QPalette::AlternateBase), thickness / 2);
        }
        return;
    case CC_ToolButton:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            // Paints the main part of the button; a separate menu part gets no drawing of its own.
            if (tool->subControls & SC_ToolButton) {
                QStyleOptionToolButton part = *tool;
                part.rect = subControlRect(CC_ToolButton, tool, SC_ToolButton, widget);
                drawPrimitive(PE_PanelButtonTool, &part, painter, widget);
                drawControl(CE_ToolButtonLabel, &part, painter, widget);
            }
        }
        return;
    default: QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

QRect LumekStyle::scrollBarSubControlRect(const QStyleOptionComplex* option, SubControl subControl,
                                          const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar)
        return QRect();
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? bar->rect.width() : bar->rect.height();
    const int thickness = horizontal ? bar->rect.height() : bar->rect.width();
    // When there is nothing to scroll, the handle fills the whole bar. Otherwise its share of the
    // bar is the share of the content that one page shows: a length of 200, a page step of 50 and
    // a range of 150 give 200 * 50 / 200 = 50.
    int handle = length;
    if (bar->maximum != bar->minimum) {
        handle = QProxyStyle::pixelMetric(PM_ScrollBarSliderMin, bar, widget);
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // Beyond this range the handle simply keeps its minimum length. The sums are done in 64
        // bits, so a large length or page step cannot overflow.
        if (range <= 1073741823) {
            const int proportional =
                int(std::min<qint64>(length, qint64(length) * bar->pageStep / (range + bar->pageStep)));
            handle = std::max(handle, proportional);
        }
    }
    // The handle moves within the length it leaves free. Going on with a handle of 50 in 200,
    // position 75 of 0 to 150 starts it at 75. The page areas then take 0 to 75 and 125 to 200, so
    // the three parts meet without a gap.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                              bar->upsideDown);
    QRect rect;
    switch (subControl) {
    case SC_ScrollBarSubPage: rect = QRect(0, 0, start, thickness); break;
    case SC_ScrollBarAddPage: rect = QRect(start + handle, 0, length - start - handle, thickness); break;
    // Thinner than the bar by 2 on either side, which leaves a margin beside the handle.
    case SC_ScrollBarSlider: rect = QRect(start, lsIS(2), handle, thickness - 2 * lsIS(2)); break;
    case SC_ScrollBarGroove: return visualRect(bar->direction, bar->rect, bar->rect);
    // The line-step buttons get an empty rectangle, so they can be neither seen nor clicked.
    default: return QRect();
    }
    // The rectangles above are worked out as if the bar were horizontal; a vertical one swaps the
    // axes.
    if (!horizontal)
        rect = QRect(rect.y(), rect.x(), rect.height(), rect.width());
    return visualRect(bar->direction, bar->rect, rect);
}

QRect LumekStyle::groupBoxSubControlRect(const QStyleOptionComplex* option, SubControl subControl,
                                         const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(CC_GroupBox, option, subControl, widget);
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (subControl != SC_GroupBoxLabel || !box || box->text.isEmpty())
        return rect;
    // Fusion sizes the title by its ink, which with hinted fonts is narrower than the advance
    // the text is drawn with: the end of the title would be cut off.
    const int needed = box->fontMetrics.size(Qt::TextShowMnemonic, box->text).width() + 2;
    if (rect.width() >= needed)
        return rect;
    // Widens away from the side where the title starts and stops at the edge of the box.
    // QRect::right() is left + width - 1, which explains the ones: with left at 10 and 80 needed,
    // right becomes 89.
    if (box->direction == Qt::RightToLeft)
        rect.setLeft(std::max(option->rect.left(), rect.right() + 1 - needed));
    else
        rect.setRight(std::min(option->rect.right(), rect.left() + needed - 1));
    return rect;
}

QRect LumekStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    const int width = option->rect.width();
    const int height = option->rect.height();
    QRect rect;
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin)
            return QRect();
        const bool buttons = spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        // The button column is 13 wide and starts 22 from the right edge, so at a width of 100 it
        // covers 78 to 91. Rectangles here are counted from 0 and laid out left to right, and the
        // last line of the method mirrors them.
        const int x = width - lsIS(2) / 2 - lsIS(11) - lsIS(10);
        switch (subControl) {
        case SC_SpinBoxUp:
            if (buttons)
                rect = QRect(x, 0, lsIS(2) + lsIS(11), height / 2);
            break;
        // Takes what the upper button leaves, so no row is lost at odd heights: 41 splits into 20
        // and 21.
        case SC_SpinBoxDown:
            if (buttons)
                rect = QRect(x, height / 2, lsIS(2) + lsIS(11), height - height / 2);
            break;
        case SC_SpinBoxEditField:
            rect = buttons ? QRect(0, 0, width - lsIS(11) - lsIS(10), height) : option->rect;
            break;
        case SC_SpinBoxFrame: rect = option->rect; break;
        default: break;
        }
        break;
    }
    case CC_ComboBox:
        switch (subControl) {
        case SC_ComboBoxFrame: rect = option->rect; break;
        case SC_ComboBoxEditField: rect = QRect(0, 0, width - lsIS(11) - lsIS(10), height); break;
        case SC_ComboBoxArrow: rect = QRect(width - lsIS(2) / 2 - lsIS(11) - lsIS(10), 0, lsIS(2) + lsIS(11), height); break;
        // Moves the list down by 6 to leave a gap below the box, and returns at once because it
        // needs no mirroring.
        case SC_ComboBoxListBoxPopup: return option->rect.translated(0, lsIS(6));
        default: break;
        }
        break;
    case CC_ScrollBar: return scrollBarSubControlRect(option, subControl, widget);
    case CC_GroupBox: return groupBoxSubControlRect(option, subControl, widget);
    default: return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // A sub-control without a case leaves the rectangle null. Mirroring that could turn it into
    // one with a position, so an empty one is returned directly.
    if (rect.isNull())
        return QRect();
    return visualRect(option->direction, option->rect, rect);
}

int LumekStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_DefaultFrameWidth:
    case PM_ToolBarItemSpacing: return lsIS(2);
    // The handle of a scroll bar takes 12 of these 16, after the margins in
    // scrollBarSubControlRect.
    case PM_ScrollBarExtent:
    case PM_TabBarTabVSpace: return lsIS(16);
    // The tab spaces are twice the label insets: 20 = 2 * 10 across and 16 = 2 * 8 down. The
    // indicator sizes agree with the rectangles in subElementRect.
    case PM_TabBarTabHSpace:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return lsIS(20);
    case PM_TabBarBaseOverlap:
    case PM_ToolBarFrameWidth: return 0;
    case PM_ToolBarItemMargin: return lsIS(4);
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize LumekStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    const int w = size.width();
    const int h = size.height();
    switch (type) {
    case CT_PushButton: {
        // Adds 14 on either side, 12 for the inset of SE_PushButtonContents and 2 to spare, so 28
        // in each direction. The fraction is dropped after the sum and not in each part.
        const int grow = int(2 * (lsS(12) + lsS(2)));
        return QSize(w + grow, h + grow);
    }
    case CT_CheckBox: return QSize(lsIS(28) + w + lsIS(4), std::max(h, lsIS(28)));
    case CT_RadioButton: return size.expandedTo(QSize(lsIS(28), lsIS(28)));
    case CT_ToolButton: {
        const int grow = int(lsS(8));
        return QSize(w + grow, h + grow);
    }
    // 21 is the arrow column that subControlRect keeps free, 20 the two insets of
    // drawComboBoxLabel, and 4 a reserve. A text of 60 with a cursor of 1 gives 21 + 1 + 60 + 24 =
    // 106.
    case CT_ComboBox: return QSize(lsIS(21) + pixelMetric(PM_TextCursorWidth, option, widget) + w + 20 + 4, h + 20);
    case CT_ProgressBar: return QSize(w, lsIS(18));
    case CT_LineEdit: return QSize(w + 20, h + 20);
    case CT_SpinBox:
        // Three times 10 covers the margins around text and buttons, and 11 is the arrow. The
        // height passes through unchanged. A missing or different option gives back the size as it
        // came.
        if (qstyleoption_cast<const QStyleOptionSpinBox*>(option))
            return QSize(int(w + 3 * lsS(10) + lsIS(11) + pixelMetric(PM_TextCursorWidth, option, widget)), h);
        return size;
    default: return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

int LumekStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    // With the popup hint at 0 a combo box opens its list below itself and not on top of the
    // current item, which fits the gap from SC_ComboBoxListBoxPopup.
    case SH_EtchDisabledText:
    case SH_ComboBox_Popup:
    case SH_ItemView_ShowDecorationSelected: return 0;
    case SH_LineEdit_PasswordCharacter: return 8226;
    case SH_SpinBox_ButtonsInsideFrame: return 1;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QIcon LumekStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The ratio is cut to a whole number, so 1.5 is treated as 1. arrowIcon uses it as part of its
    // cache key.
    const int ratio = widget ? int(widget->devicePixelRatioF()) : 1;
    const auto themed = [&](const char* name) {
        // The tnrl prefix is resolved through QDir's search paths. If the prefix is not set or the
        // file does not exist, the base style supplies the icon, so a theme may bring just some of
        // them.
        const QString path = QStringLiteral("tnrl:/icons/") + QLatin1String(name) + QStringLiteral(".svg");
        return QFileInfo::exists(path) ? QIcon(path) : QProxyStyle::standardIcon(icon, option, widget);
    };
    switch (icon) {
    case SP_DirIcon: return themed("folder");
    case SP_LineEditClearButton: return themed("clear_edit");
    case SP_ArrowUp: return arrowIcon(Qt::UpArrow, ratio);
    case SP_ArrowDown: return arrowIcon(Qt::DownArrow, ratio);
    case SP_ArrowLeft: return arrowIcon(Qt::LeftArrow, ratio);
    case SP_ArrowRight: return arrowIcon(Qt::RightArrow, ratio);
    default: return QProxyStyle::standardIcon(icon, option, widget);
    }
}

// --- Look functions.

const LumekStyle::Palette& LumekStyle::installedPalette()
{
    // The reference points into the installed style, which QApplication deletes when another one
    // is set, so use it at once and do not store it. With a different style installed, the result
    // is a default palette that lives until the program ends.
    if (const auto* style = qobject_cast<const LumekStyle*>(QApplication::style()))
        return style->oPalette;
    static const Palette none;
    return none;
}

// Qt::transparent serves as a marker for "take the theme's AlternateBase". An invalid colour
// passes through unchanged, as do other colours, including half-transparent ones.
QColor LumekStyle::resolveColour(const QColor& colour)
{
    if (colour.isValid() && colour == QColor(Qt::transparent))
        return QApplication::palette().color(QPalette::AlternateBase);
    return colour;
}

QPalette LumekStyle::buttonPalette(ColourRole fill, ColourRole text)
{
    const Palette& theme = installedPalette();
    // Starts from the full theme so that the other roles stay consistent. Each pair below sets all
    // groups first and then the disabled one, which the first call would otherwise overwrite.
    QPalette palette = theme;
    palette.setColor(QPalette::Button, theme.colour(fill));
    palette.setColor(QPalette::Disabled, QPalette::Button, theme.groupColour(QPalette::Disabled, fill));
    palette.setColor(QPalette::ButtonText, theme.colour(text));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.groupColour(QPalette::Disabled, text));
    return palette;
}

QPalette LumekStyle::positiveButtonPalette() { return buttonPalette(Positive, PositiveText); }

QPalette LumekStyle::negativeButtonPalette() { return buttonPalette(Negative, NegativeText); }

// Makes a tile of 2a by 2a with two diagonal bands, so that the pattern goes on without a seam
// when the brush repeats it. One band lies where x + y is between a and 2a, the other where it is
// above 3a. For a = 8 and a ratio of 2 the pixmap has 32 by 32 pixels.
QBrush LumekStyle::stripeBrush(qreal a, qreal ratio, const QColor& ground, const QColor& stripe)
{
    const int side = int(2 * a * ratio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // With no valid stripe colour, the bands take the ground colour and the space between them
    // stays transparent. Otherwise the tile is filled with the ground first and the bands go on
    // top.
    QColor bands = ground;
    if (stripe.isValid()) {
        painter.fillRect(QRectF(0, 0, 2 * a, 2 * a), ground);
        bands = stripe;
    }
    painter.setBrush(bands);
    painter.drawPolygon(QPolygonF({QPointF(a, 0), QPointF(2 * a, 0), QPointF(0, 2 * a), QPointF(0, a)}));
    painter.drawPolygon(QPolygonF({QPointF(2 * a, a), QPointF(2 * a, 2 * a), QPointF(a, 2 * a)}));
    painter.end();
    return QBrush(pixmap);
}

QBrush LumekStyle::sceneStateBrush(int sceneState, qreal ratio)
{
    const QPalette application = QApplication::palette();
    const QColor positive = installedPalette().colour(Positive);
    // State 1 is a plain fill and 2 and 3 are striped; another value gives a brush that paints
    // nothing. The positive colour comes from the theme, the other two from the application
    // palette.
    switch (sceneState) {
    case 1: return QBrush(positive);
    case 2: return stripeBrush(8, ratio, positive, application.color(QPalette::AlternateBase));
    case 3: return stripeBrush(8, ratio, application.color(QPalette::Text), application.color(QPalette::AlternateBase));
    default: return QBrush(Qt::NoBrush);
    }
}

QIcon LumekStyle::colourIcon(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(installedPalette().color(QPalette::WindowText));
    painter.setBrush(colour);
    // Moving in by half a pixel puts the outline, one pixel wide, on pixel centres, where
    // antialiasing leaves it sharp. The radii are percentages of half the side, so the corners
    // grow with the icon.
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 50, 50, Qt::RelativeSize);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    return icon;
}

QPixmap LumekStyle::tintPixmap(const QPixmap& pixmap, const QColor& colour)
{
    // The copy takes over the size and pixel ratio of the source, and fill() detaches it, so the
    // source stays as it is.
    QPixmap tinted = pixmap;
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, pixmap);
    // SourceIn keeps the opacity of what is already there and takes the colour from the fill. The
    // shape and its soft edges stay, while the original colours are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), pixmap.size()), colour);
    painter.end();
    return tinted;
}

QIcon LumekStyle::themedIcon(const QString& file, const QPalette& palette, int size)
{
    const QIcon source(file);
    // The size is given unscaled and scaled here, so callers must not scale it first.
    const int side = lsIS(size);
    const QPixmap pixmap = source.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
    QIcon icon;
    // The Off image uses the Button colour and the On image the ButtonText colour, so the icon
    // stays visible when a checked button is filled with its Button colour.
    icon.addPixmap(tintPixmap(pixmap, palette.color(QPalette::Button)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(tintPixmap(pixmap, palette.color(QPalette::ButtonText)), QIcon::Normal, QIcon::On);
    return icon;
}

QPainterPath LumekStyle::pillPath(const QRectF& r)
{
    // The ends are half circles as wide as the rectangle is high. For 100 by 20 the straight edges
    // run from 10 to 90. The width must be at least the height, or the two ends would overlap.
    const qreal h = r.height();
    QPainterPath path;
    path.moveTo(r.left() + h / 2, r.top());
    path.lineTo(r.right() - h / 2, r.top());
    // Qt counts angles anticlockwise from three o'clock, so 90 with a sweep of -180 goes clockwise
    // from the top to the bottom. The second arc starts at the bottom, 270, and closes the left
    // end.
    path.arcTo(QRectF(r.right() - h, r.top(), h, h), 90, -180);
    path.lineTo(r.left() + h / 2, r.bottom());
    path.arcTo(QRectF(r.left(), r.top(), h, h), 270, -180);
    path.closeSubpath();
    return path;
}

QFont LumekStyle::bodyFont()
{
    QFont font = QApplication::font();
    // 11.25 points are 15 pixels at 96 dpi (11.25 * 96 / 72). The family comes from the
    // application font at the time of the call.
    font.setPointSizeF(11.25);
    return font;
}

QFont LumekStyle::titleFont()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Light);
    // 18 points are 24 pixels at 96 dpi, set in a light weight.
    font.setPointSizeF(18);
    return font;
}
