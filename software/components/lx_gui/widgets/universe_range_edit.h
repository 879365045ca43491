/*
 * A line edit that ties its accepted text to a protocol and reads the text back as universe keys.
 */
#pragma once

#include "lx_objects/universe.h"

#include <QLineEdit>
#include <QList>
#include <QRegularExpression>

class QRegularExpressionValidator;

// Several universe numbers of one protocol typed at once: "1-4, 8, 10".
class UniverseRangeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UniverseRangeEdit(QWidget *parent = nullptr);

    void setProtocol(quint16 kind);
    QList<UniverseKey> universes() const;
    int protocol() const { return m_kind; }

private:
    // Stays -1 until setProtocol is called.
    int m_kind = -1;
    QRegularExpression m_artNet;
    QRegularExpression m_pathport;
    QRegularExpression m_sacn;
    // Owned by this widget as its QObject parent.
    QRegularExpressionValidator *m_validator;
};
