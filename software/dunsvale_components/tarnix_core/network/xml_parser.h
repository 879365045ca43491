#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QXmlStreamReader>

// Walks the child elements of the reader's current element and hands each to a member
// function of the owner, chosen by its lower-cased tag name.
template <class Owner>
class XMLParser
{
public:
    using Handler = void (Owner::*)();
    using HandlerTable = QHash<QString, Handler>;

    // Deeper documents are refused: each level is a stack frame here.
    static constexpr int MAX_DEPTH = 64;

protected:
    bool parseElements(const HandlerTable& table)
    {
        if (++m_depth > MAX_DEPTH) {
            reader.raiseError(QObject::tr("Elements nested too deeply"));
            --m_depth;
            return false;
        }
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString().toLower();
            const auto found = table.constFind(name);
            if (found == table.constEnd()) {
                reader.raiseError(QObject::tr("Unexpected tag: %1").arg(name));
                break;
            }
            (static_cast<Owner*>(this)->*found.value())();
            // A handler may read as much of its element as it likes; the rest is skipped.
            while (!reader.hasError() && !(reader.isEndElement() && reader.name().compare(name, Qt::CaseInsensitive) == 0))
                reader.skipCurrentElement();
        }
        --m_depth;
        return !reader.hasError();
    }

    QXmlStreamReader reader;

private:
    int m_depth = 0;
};
