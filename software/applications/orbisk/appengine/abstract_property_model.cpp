/*
 * Neutral answers for a model without properties: reads come back empty and writes report failure
 * until a subclass overrides them.
 */
#include "orbisk/appengine/abstract_property_model.h"

AbstractPropertyModel::AbstractPropertyModel(QObject *parent) : QObject(parent) {}

QString AbstractPropertyModel::text() const { return QString(); }
QVariant AbstractPropertyModel::value(int) const { return QVariant(); }
bool AbstractPropertyModel::setValue(int, const QVariant &) { return false; }
bool AbstractPropertyModel::offsetValue(int, const QVariant &) { return false; }
AbstractPropertyModel::Flags AbstractPropertyModel::flags(int) const { return 3; }
QAction *AbstractPropertyModel::action(int) const { return nullptr; }
QList<int> AbstractPropertyModel::properties() const { return {}; }
void AbstractPropertyModel::retranslateActions() {}
// value() is virtual, so the signal carries what the subclass returns now: store the new value
// first, then call this.
void AbstractPropertyModel::emitValueChanged(int id) { emit valueChanged(id, value(id)); }
void AbstractPropertyModel::emitFlagsChanged(int id) { emit flagsChanged(id, flags(id)); }
