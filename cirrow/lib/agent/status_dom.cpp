#include "agent/status_dom.h"

#include "core/shadow.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <string>

namespace Cirrow {

namespace {

constexpr size_t kMinCompactBytes = 4 * StatusDom::kChunkSize;

int current_index(const StatusDom &store)
{
    return store.selector ? 0 : 1;
}

int new_index(const StatusDom &store)
{
    return store.selector ? 1 : 0;
}

const rapidjson::Value &shared_null()
{
    static const rapidjson::Value kNull;
    return kNull;
}

bool has_leaf(const rapidjson::Value &value)
{
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        if (!it->value.IsObject() || has_leaf(it->value))
            return true;
    }
    return false;
}

void mark_compacted(StatusDom &store, int index)
{
    store.compact_at[index] = std::max(kMinCompactBytes, 2 * store.pools[index]->Size());
}

// Copies the pool's live documents into a fresh pool and drops the old one.
void compact(StatusDom &store, int index)
{
    auto fresh = std::make_unique<Utils::PoolAllocator>(StatusDom::kChunkSize);
    rapidjson::Value document(store.documents[index], *fresh);
    store.documents[index] = document;
    if (index == current_index(store)) {
        rapidjson::Value delta(store.delta, *fresh);
        store.delta = delta;
    }
    store.pools[index] = std::move(fresh);
    mark_compacted(store, index);
}

void compact_if_grown(StatusDom &store)
{
    for (int index = 0; index < 2; ++index) {
        if (store.pools[index]->Size() > store.compact_at[index])
            compact(store, index);
    }
}

} // namespace

StatusDom::StatusDom()
{
    for (auto &pool : pools)
        pool = std::make_unique<Utils::PoolAllocator>(kChunkSize);
    compact_at[0] = compact_at[1] = kMinCompactBytes;
}

const rapidjson::Value &status_dom_current(const StatusDom &store)
{
    return store.documents[current_index(store)];
}

const rapidjson::Value &status_dom_new(const StatusDom &store)
{
    return store.documents[new_index(store)];
}

Utils::PoolAllocator &status_dom_new_allocator(StatusDom &store)
{
    return *store.pools[new_index(store)];
}

Utils::PoolAllocator &status_dom_delta_allocator(StatusDom &store)
{
    return *store.pools[current_index(store)];
}

size_t status_dom_pool_capacity(const StatusDom &store)
{
    return store.pools[0]->Capacity() + store.pools[1]->Capacity();
}

void status_dom_init(StatusDom &store)
{
    store.selector = 1;
    for (int index = 0; index < 2; ++index) {
        store.documents[index].SetObject();
        store.pools[index]->Clear();
        store.compact_at[index] = kMinCompactBytes;
    }
    store.delta.SetNull();
}

void status_dom_reset(StatusDom &store)
{
    for (int index = 0; index < 2; ++index) {
        store.documents[index].SetNull();
        store.pools[index]->Clear();
        store.compact_at[index] = kMinCompactBytes;
    }
    store.delta.SetNull();
}

bool status_dom_has_update(const StatusDom &store)
{
    if (store.delta.IsObject())
        return has_leaf(store.delta);
    return !store.delta.IsNull();
}

const rapidjson::Value &status_dom_get_current_value(const StatusDom &store, const char *key)
{
    const rapidjson::Value &current = status_dom_current(store);
    if (!current.IsObject())
        return shared_null();
    auto it = current.FindMember(key);
    return it == current.MemberEnd() ? shared_null() : it->value;
}

bool status_dom_current_has_key(const StatusDom &store, const char *key)
{
    const rapidjson::Value &current = status_dom_current(store);
    return current.IsObject() && current.HasMember(key);
}

rapidjson::Value status_dom_copy_new_value(StatusDom &store, const char *key)
{
    const rapidjson::Value &document = status_dom_new(store);
    if (!document.IsObject())
        return rapidjson::Value();
    auto it = document.FindMember(key);
    if (it == document.MemberEnd())
        return rapidjson::Value();
    return rapidjson::Value(it->value, status_dom_new_allocator(store));
}

rapidjson::Value status_dom_copy_delta_value(StatusDom &store, const char *key)
{
    if (store.delta.IsObject()) {
        auto it = store.delta.FindMember(key);
        if (it != store.delta.MemberEnd())
            return rapidjson::Value(it->value, status_dom_delta_allocator(store));
    }
    return rapidjson::Value(rapidjson::kObjectType);
}

Cirrow_ResponseCode_t update_status_dom(StatusDom &store, const char *key, rapidjson::Value &new_value,
                                        rapidjson::Value &delta_value)
{
    if (!key || !*key)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    Utils::rapidjson_upsert_value_in_object(key, new_value, store.documents[new_index(store)],
                                            status_dom_new_allocator(store));
    Utils::rapidjson_upsert_value_in_object(key, delta_value, store.delta, status_dom_delta_allocator(store));
    compact_if_grown(store);
    return CIRROW_SUCCESS;
}

namespace Shadow {

void add_client_token(rapidjson::Value &object, Utils::PoolAllocator &allocator)
{
    const char *thing = cirrow_shadow_get_thing_name();
    const std::string token =
        std::string(thing ? thing : "") + "-" + std::to_string(cirrow_shadow_take_next_client_token_num());
    rapidjson::Value value(token.c_str(), allocator);
    Utils::rapidjson_upsert_value_in_object(CIRROW_SHADOW_CLIENT_TOKEN_STRING, value, object, allocator);
}

} // namespace Shadow

std::string generate_status_shadow_update(StatusDom &store)
{
    Utils::PoolAllocator allocator(1024);
    rapidjson::Value state(rapidjson::kObjectType);
    state.AddMember(rapidjson::StringRef(cirrow_shadow_state_key(CIRROW_SHADOW_STATE_REPORTED)), store.delta,
                    allocator);
    rapidjson::Value update(rapidjson::kObjectType);
    update.AddMember("state", state, allocator);
    Shadow::add_client_token(update, allocator);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    update.Accept(writer);
    std::string text(buffer.GetString(), buffer.GetSize());

    // The new document becomes current; a copy of it in the emptied pool is the new one.
    const int current = current_index(store);
    const int next = new_index(store);
    store.documents[current].SetNull();
    store.pools[current]->Clear();
    rapidjson::Value copy(store.documents[next], *store.pools[current]);
    store.documents[current] = copy;
    store.selector = store.selector ? 0 : 1;
    mark_compacted(store, current);
    store.delta.SetNull();
    return text;
}

} // namespace Cirrow
