#pragma once

#include <memory>

class CloudConnection;

// Stores the project's remote site: the properties' site texts and the
// connection the project holds. No connection removes the site.
class CloudConnectionChange
{
public:
    explicit CloudConnectionChange(std::shared_ptr<CloudConnection> connection, uint32_t dbId = 0);

    // Whether applying would change anything.
    bool isEffective() const;
    // Inside the caller's edit transaction.
    void apply() const;

private:
    bool differsFromHeld() const;

    std::shared_ptr<CloudConnection> m_connection;
    uint32_t m_dbId;
};
