#include "orbisk/cloud/cloud_promise.h"

#include <QNetworkReply>

namespace Cloud {

PromiseBase::PromiseBase() = default;

PromiseBase::~PromiseBase()
{
    if (reply)
        reply->abort();
}

void PromiseBase::guard(QObject *context, std::shared_ptr<const void> self)
{
    if (!reply || !context)
        return;
    // The functor lives as long as the connection: Qt drops it, and with it
    // the reference, when the context is destroyed or the reply is deleted.
    QObject::connect(context, &QObject::destroyed, reply.data(), [self]() mutable { self.reset(); });
}

} // namespace Cloud
