/*
 * Filters the engine's city model by the typed text and turns the picked row into a LocationData,
 * sent with citySelected. The search field keeps the keyboard focus while an event filter on it
 * translates keys into moves of the list's current row. Click, activation and Enter all end in
 * choose, so they deliver the same data.
 */
#include "orbisk/helpers/set_location/choose_city_helper_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_gui/models/city_model.h"

#include "tarnix_widgets/search_field.h"

#include <QKeyEvent>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

ChooseCityHelperPage::ChooseCityHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_title(new LumekTitleLabel), m_search(new SearchField), m_list(new QListView),
      m_proxy(new QSortFilterProxyModel(this))
{
    registerLocationMetaTypes();
    qRegisterMetaType<DstRules>("DstRules");
    qRegisterMetaType<LocationData>("LocationData");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    setFocusProxy(m_search);

    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Without an engine the proxy has no source and the list stays empty.
    if (engine)
        m_proxy->setSourceModel(engine->cityModel());
    m_list->setModel(m_proxy);
    m_list->setFrameShape(QFrame::NoFrame);
    // No row is ever selected; the current index alone marks the row that Enter takes.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setFocusPolicy(Qt::ClickFocus);
    m_list->setFocusProxy(m_search);
    m_list->setItemDelegate(new LumekItemDelegate(m_list));

    // The text is matched literally, so a dot typed by the user matches just a dot and not any
    // character.
    connect(m_search, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_list, &QAbstractItemView::clicked, this, &ChooseCityHelperPage::choose);
    connect(m_list, &QAbstractItemView::activated, this, &ChooseCityHelperPage::choose);
    m_search->installEventFilter(this);
    retranslateUi();
}

void ChooseCityHelperPage::retranslateUi()
{
    m_title->setText(tr("Choose a city"));
}

LocationData ChooseCityHelperPage::locationOf(const QModelIndex &index)
{
    LocationData location;
    if (!index.isValid())
        return location;
    location.latitude = index.data(CityModel::LatitudeRole).value<GeoCoord>();
    location.longitude = index.data(CityModel::LongitudeRole).value<GeoCoord>();
    // Minutes rather than hours, so that an offset such as 5:45 is kept exactly, as 345.
    location.utcOffsetMinutes = qint16(index.data(CityModel::UtcOffsetRole).toInt());
    location.timeZoneName = index.data(CityModel::DstRuleNameRole).toString();
    // The flag records whether the city came with a time zone name.
    location.locationFlag = !location.timeZoneName.isEmpty();
    const QVariant rules = index.data(CityModel::DstRulesRole);
    // Without rules in the row, the daylight saving fields keep their default values.
    if (rules.canConvert<DstRules>()) {
        location.dstStart = rules.value<DstRules>().start;
        location.dstEnd = rules.value<DstRules>().end;
    }
    return location;
}

void ChooseCityHelperPage::choose(const QModelIndex &index)
{
    if (index.isValid())
        emit citySelected(locationOf(index));
}

void ChooseCityHelperPage::moveCurrent(int step)
{
    const int rows = m_proxy->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = m_list->currentIndex();
    int row;
    // With no current row, Down starts at the first row and Up at the last. Otherwise the move
    // stops at the ends: with 5 rows, a step of 1 from row 4 is bounded to 4 again.
    if (!current.isValid())
        row = step < 0 ? rows - 1 : 0;
    else
        row = qBound(0, current.row() + step, rows - 1);
    const QModelIndex target = m_proxy->index(row, 0);
    m_list->setCurrentIndex(target);
    m_list->scrollTo(target);
}

bool ChooseCityHelperPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // With no current row choose does nothing, yet the key is still consumed and does
                // not reach the search field.
                choose(m_list->currentIndex());
                return true;
            case Qt::Key_Up:
                moveCurrent(-1);
                return true;
            case Qt::Key_Down:
                moveCurrent(1);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The rows are redrawn when the field gains or loses focus; the event itself still
            // goes on to the base class.
            m_list->viewport()->update();
        }
    }
    return HelperPage::eventFilter(watched, event);
}
