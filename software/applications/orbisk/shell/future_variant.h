#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

// The source of a FutureVariant's value; shared by the futures it hands out.
class FutureVariantPromise : public QObject, public std::enable_shared_from_this<FutureVariantPromise>
{
    Q_OBJECT
signals:
    void variantReady(const QVariant &value);
};

// Passes on its promise's value; keeps the promise alive while it exists.
class FutureVariant : public QObject
{
    Q_OBJECT
public:
    explicit FutureVariant(std::shared_ptr<FutureVariantPromise> promise) : m_promise(std::move(promise)) {}

signals:
    void variantReady(const QVariant &value);

private:
    std::shared_ptr<FutureVariantPromise> m_promise;
};

class LumekOverlayDialog;

// The result of an overlay dialog, delivered when it finishes; the dialog
// goes with the promise.
class OverlayDialogVariantPromise : public FutureVariantPromise
{
    Q_OBJECT
public:
    explicit OverlayDialogVariantPromise(LumekOverlayDialog *dialog);
    ~OverlayDialogVariantPromise() override;

    // Null unless the promise is held by a shared pointer; a future asked for
    // after the result arrived never receives it.
    FutureVariant *future();
    void setResult(const QVariant &value);

    bool hasResult() const { return m_hasResult; }
    QVariant result() const { return m_result; }

private:
    QPointer<LumekOverlayDialog> m_dialog;
    QVariant m_result;
    bool m_hasResult = false;
};
