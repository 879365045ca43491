#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class QAction;

// Typed property values by integer id, the base of every property model that
// property widgets edit.
class AbstractPropertyModel : public QObject
{
    Q_OBJECT
public:
    using Flags = int;

    explicit AbstractPropertyModel(QObject *parent = nullptr);

    virtual QString text() const;
    virtual QVariant value(int id) const;
    virtual bool setValue(int id, const QVariant &value);
    virtual bool offsetValue(int id, const QVariant &value);
    virtual Flags flags(int id) const;
    virtual QAction *action(int id) const;
    // The ids in display order.
    virtual QList<int> properties() const;
    virtual void retranslateActions();
    virtual void emitValueChanged(int id);
    virtual void emitFlagsChanged(int id);

signals:
    void valueChanged(int id, const QVariant &value);
    void flagsChanged(int id, AbstractPropertyModel::Flags flags);
};
