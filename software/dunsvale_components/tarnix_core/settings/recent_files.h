#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The recently used project files, newest first, up to a capacity.
class RecentFiles : public QObject
{
    Q_OBJECT
public:
    explicit RecentFiles(int capacity, QObject *parent = nullptr);

    virtual bool add(const QString &path);
    virtual bool remove(const QString &path);
    virtual void clear();

    QString at(int index) const { return m_files.value(index); }
    const QStringList &files() const { return m_files; }
    int capacity() const { return m_capacity; }

    // The canonical path of an existing file, else the cleaned path.
    static QString normalisedPath(const QString &path);

signals:
    void changed();
    void triggered(const QString &path);

protected:
    QStringList m_files;

private:
    int indexOf(const QString &path) const;

    int m_capacity;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
};

// The list kept in the process-wide versioned settings under key + 1..capacity,
// stored after every change.
class PersistentRecentFiles : public RecentFiles
{
    Q_OBJECT
public:
    PersistentRecentFiles(const QString &key, int capacity, QObject *parent = nullptr);

    bool add(const QString &path) override;
    bool remove(const QString &path) override;
    void clear() override;

    void load();
    void save();

    QString entryKey(int index) const;

private:
    QString m_key;
};
