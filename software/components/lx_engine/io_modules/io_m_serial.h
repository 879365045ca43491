/*
 * Splits serial access into three layers: the manager owns the bytes and the open state, a device
 * adapts one resource at a time to QIODevice, and the stream object owns its device and is what
 * scripts hold. Several devices may be bound to one resource; they then share its buffers, and a
 * close through one of them ends it for all.
 */
#pragma once

// Serial ports of IO modules: per-resource byte buffers in the runtime's one
// manager, and the stream devices over them. Nothing drains or fills the
// buffers in this program; each refresh discards pending output.

#include "lx_engine/io_modules/io_m_stream.h"

#include "lx_objects/io_module_variables.h"

#include "tarnix_core/util/software_version.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>

#include <map>
#include <memory>

struct lua_State;

class IoMSerialManager : public QObject
{
    Q_OBJECT
public:
    bool open(const SerialResource &resource);
    // Announces before it removes the buffers, and does nothing when called again for a resource
    // whose announcement is still running.
    void close(const SerialResource &resource);
    qint64 bytesAvailable(const SerialResource &resource) const;
    qint64 bytesToWrite(const SerialResource &resource) const;
    bool canReadLine(const SerialResource &resource) const;
    QByteArray read(const SerialResource &resource, qint64 maxSize);
    QByteArray readLine(const SerialResource &resource, qint64 maxSize);
    // Returns the number of bytes appended, or -1 when the resource isn't open.
    qint64 write(const SerialResource &resource, const QByteArray &bytes);
    void clearOutputBuffers();
    bool isOpen(const SerialResource &resource) const { return m_input.count(resource) > 0; }
    // The number of the close being announced for the resource; 0 when none is.
    quint64 closing(const SerialResource &resource) const;

signals:
    void readyRead(const SerialResource &resource);
    void bytesWritten(const SerialResource &resource, qint64 bytes);
    void aboutToClose(const SerialResource &resource);

private:
    std::map<SerialResource, QByteArray> m_input;
    std::map<SerialResource, QByteArray> m_output;
    // Holds an entry just while a close is being announced.
    std::map<SerialResource, quint64> m_closing;
    // Counts up and is never reset, so a later close of the same resource can't be mistaken for
    // one a device has already heard.
    quint64 m_closes = 0;
};

class IoMSerialIODevice : public QIODevice
{
public:
    explicit IoMSerialIODevice(IoMSerialManager *manager);
    ~IoMSerialIODevice() override;

    bool bind(const SerialResource &resource);
    // This reference changes with the device: close() resets the value behind it, so copy it
    // before a call that may close.
    const SerialResource &resource() const { return m_resource; }

    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override { return QIODevice::pos(); }
    qint64 size() const override { return QIODevice::size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position); }
    bool atEnd() const override;
    bool reset() override { return QIODevice::reset(); }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;

protected:
    qint64 readData(char *data, qint64 maxLength) override;
    qint64 readLineData(char *data, qint64 maxLength) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    // A default-constructed resource stands for "not bound".
    bool isBound() const { return m_resource != SerialResource(); }

    // Not owned. It must outlive the device, whose destructor still calls it.
    IoMSerialManager *m_manager;
    SerialResource m_resource;
    // The last close of the bound resource this device announced.
    quint64 m_heardClose = 0;
};

class IoMSerial : public IoMStream
{
public:
    IoMSerial(lua_State *state, IoMSerialManager *manager);
    ~IoMSerial() override;

    IoMSerialIODevice *serialDevice() const { return m_device.get(); }

    static void push(lua_State *state, IoMSerial *serial);
    static void registerClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);

private:
    // Owned here; the base stream just receives the raw pointer.
    std::unique_ptr<IoMSerialIODevice> m_device;
};
