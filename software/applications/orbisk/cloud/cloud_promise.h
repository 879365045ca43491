#pragma once

// The asynchronous result of one cloud request. The connection creates it for
// a reply and completes it once; whoever holds the last reference decides
// whether the request is still wanted: releasing it aborts the reply.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class CloudConnection;
class QNetworkReply;

namespace Cloud {

class PromiseBase
{
public:
    PromiseBase(const PromiseBase &) = delete;
    PromiseBase &operator=(const PromiseBase &) = delete;

    // Set once by the connection; null once Qt has deleted the reply.
    QPointer<QNetworkReply> reply;

protected:
    PromiseBase();
    // Aborts the reply when it still exists.
    ~PromiseBase();
    // Keeps self alive until the context or the reply is destroyed,
    // whichever comes first.
    void guard(QObject *context, std::shared_ptr<const void> self);
};

template <class T>
class Promise : public PromiseBase, public std::enable_shared_from_this<Promise<T>>
{
public:
    using Callback = std::function<void(const T &value, const QString &error)>;

    Promise() = default;

    // The caller that uses then() drops its own pointer right after, so that
    // a destroyed context is never called back.
    void then(QObject *context, Callback function)
    {
        guard(context, this->shared_from_this());
        callback = std::move(function);
    }

    Callback callback;

private:
    friend class ::CloudConnection;
    void complete(const T &value, const QString &error)
    {
        if (callback)
            callback(value, error);
    }
    void fail(const QString &error) { complete(T{}, error); }
};

} // namespace Cloud
