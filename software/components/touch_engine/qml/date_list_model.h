/*
 * Declares a list of days and the proxy that offers it to QML. The range is set on either object,
 * and a change in the inner list reaches views of the proxy through the source model's reset.
 */
#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QIdentityProxyModel>

namespace Touch {

// Consecutive days from the start date up to, not including, the end date.
class DateListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { DateRole = 256 };

    explicit DateListModel(QObject *parent = nullptr);
    ~DateListModel() override;

    void setDateRange(const QDate &start, const QDate &end);
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // A null date at either end, as at the start, makes the list empty.
    QDate m_start;
    QDate m_end;
};

namespace V1 {

class QmlDateListModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit QmlDateListModel(QObject *parent = nullptr);
    ~QmlDateListModel() override;

    Q_INVOKABLE void setDateRange(const QDateTime &start, const QDateTime &end);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    DateListModel *dates() { return &m_dates; }

private:
    // Built before the constructor body hooks it up as the source, and destroyed before the
    // proxy's base class, which is why the destructor has to detach it.
    DateListModel m_dates;
};

} // namespace V1
} // namespace Touch
