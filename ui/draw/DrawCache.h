#pragma once
#include <functional>
#include <list>

#include "ui/draw/DrawList.h"

// A number no kept drawing had before, on any thread.
uint64_t NextDrawingSerial();

// Drawings kept from frame to frame under the key of everything they were made
// from. A drawing no frame asked for since the last Sweep() is dropped there.
template <class Key>
class DrawCache {
public:
    const DrawList& Get(const Key& key, const std::function<DrawList()>& build)
    {
        for (Entry& e : m_entries)
            if (e.key == key) {
                e.used = true;
                return e.list;
            }
        ++m_builds;
        m_entries.push_back({key, build(), true});
        m_entries.back().list.serial = NextDrawingSerial();
        return m_entries.back().list;
    }
    // Ends a frame: forgets what it did not use.
    void Sweep()
    {
        m_entries.remove_if([](const Entry& e) { return !e.used; });
        for (Entry& e : m_entries)
            e.used = false;
    }
    void Clear() { m_entries.clear(); }
    size_t Builds() const { return m_builds; }
    size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        Key key;
        DrawList list;
        bool used;
    };
    std::list<Entry> m_entries;  // stable addresses: frames hold references
    size_t m_builds = 0;
};
