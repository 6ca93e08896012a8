// The resource manager: the process-wide registry of named resources (raw
// files, textures, animations, sound effects and streams). An XML
// description names the file behind each resource and the packs to open;
// textures and animations are queued at registration and preloaded, the rest
// load on their first lookup. The manager owns every loaded object until
// ReleaseAll. It also binds animations and texture rectangles to a
// control's AnimInstance.
//
// Full names are a name space, a point and a name ("game.cardface"),
// compared as byte strings; a bare name gets the name space "PUBLIC".
//
// Main thread only. ResourceManager objects can be made freely (tests do);
// the program uses the one behind GetResourceManager.
#pragma once

#include "engine/graphics/texture.h"
#include "platform/plat.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class AnimationResource;
class AnimInstance;
class XmlReader;

enum ResourceType : uint32_t {
  RES_RAW = 0,         // file bytes      (element "resource")
  RES_TEXTURE = 1,     // HTEXTURE        (element "texture")
  RES_ANIMATION = 2,   // animation       (element "animation")
  RES_EFFECT = 3,      // whole sound     (element "effect")
  RES_STREAM = 4,      // streamed sound  (element "stream")
};
inline constexpr uint32_t kResourceTypeCount = 5;

// A sound as the manager holds it: the file's bytes, and the sound layer's
// sample or stream made from them when a sound layer is connected.
struct SoundData {
  SoundData() = default;
  ~SoundData();                                 // frees the handle through the hooks
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;
  std::vector<uint8_t> bytes;
  bool stream = false;
  uint32_t handle = 0;                          // sample (effect) or stream; 0 = none
};

// The sound layer's part in loading effects and streams. With hooks set, a
// sound resource loads only when make gives it a handle (no sound: nothing
// loads); release frees the handle when the resource goes. Without hooks the
// bytes alone are kept.
struct SoundLayerHooks {
  uint32_t (*make)(const SoundData& sound) = nullptr;
  void (*release)(const SoundData& sound) = nullptr;
};
void SetSoundLayerHooks(const SoundLayerHooks& hooks);   // all null = none

// ---- names ------------------------------------------------------------------------------------
const char* ResourceTypeName(uint32_t type);    // "unknown" (raw), "texture", ..., "invalid"
bool MakeFullResourceName(std::string* out, const char* name);  // false for null or empty
bool IsBareResourceName(const char* name);      // not empty, no '\\', '/' or '.'

// One registered resource; the object fields by type, empty until loaded.
struct ResourceEntry {
  explicit ResourceEntry(const char* path);     // cut to 259 bytes
  ~ResourceEntry();                             // frees the object
  ResourceEntry(const ResourceEntry&) = delete;
  ResourceEntry& operator=(const ResourceEntry&) = delete;
  bool Loaded() const;
  uintptr_t Object() const;                     // the object as a pointer-sized value (0 = none)

  char path[260] = "";
  uint32_t type = RES_RAW;                      // set when the entry is added
  void* data = nullptr;                         // raw bytes (malloc'd by the file loader)
  uint32_t size = 0;
  HTEXTURE texture = 0;
  AnimationResource* animation = nullptr;
  SoundData* sound = nullptr;
};

class ResourceManager {
 public:
  ResourceManager() = default;
  ~ResourceManager();                           // ReleaseAll
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  bool Init();                                  // makes the XML reader; false without memory

  // ---- registration and lookup ---------------------------------------------------------------
  bool Exists(uint32_t type, const char* fullName) const;   // the type map, or pending for 1 and 2
  // Takes the entry on success; on false the caller still owns it.
  bool AddResource(uint32_t type, const char* fullName, ResourceEntry* entry, bool onDemand);
  ResourceEntry* Find(uint32_t type, const char* name);     // loads on first use; pending ones are not found
  bool LoadEntry(ResourceEntry* entry, uint32_t type, const char* fullName);

  // ---- preload --------------------------------------------------------------------------------
  int PendingCount() const;
  int LoadNext();                               // still pending afterwards, -1 on failure
  // Posts msg to notify (when not null and msg > WM_USER): wParam 0 start,
  // 1 progress (lParam = done << 16 | total), 2 end, 3 failure. Between
  // resources one waiting message of notify is dispatched instead of a post.
  bool LoadAllPending(plat::HWND notify, uint32_t msg);

  // ---- description ------------------------------------------------------------------------------
  // size 0: source names the description file on disk; else size bytes of XML.
  bool LoadDescription(const char* source, uint32_t size, const char* packPassword, bool onDemand);

  // ---- binding -------------------------------------------------------------------------------------
  bool BindAnimation(AnimInstance* instance, const char* name, uint32_t first, uint32_t count);
  bool BindTexture(AnimInstance* instance, const char* textureName, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t offsetX, int32_t offsetY, uint8_t alpha);

  // ---- release ------------------------------------------------------------------------------------
  bool ReleaseAll();                            // frees every object and entry; true

  // For tests: the map sizes.
  size_t RegisteredCount(uint32_t type) const { return type < kResourceTypeCount ? maps_[type].size() : 0; }
  size_t PendingTextures() const { return pendingTextures_.size(); }
  size_t PendingAnimations() const { return pendingAnimations_.size(); }

 private:
  using EntryMap = std::map<std::string, ResourceEntry*>;
  struct Cache {
    std::string name;
    ResourceEntry* entry = nullptr;
  };
  // unreadable: the entry's file was found unreadable (and reported) already.
  bool LoadPendingEntry(EntryMap& pending, uint32_t type, EntryMap::iterator it, bool unreadable = false);
  std::set<const ResourceEntry*> DecodePendingTextures();   // the entries whose file could not be read
  static void FreeMap(EntryMap& map);
  void ClearCaches();

  EntryMap pendingTextures_;
  EntryMap pendingAnimations_;
  EntryMap maps_[kResourceTypeCount];
  Cache caches_[kResourceTypeCount];
  XmlReader* xml_ = nullptr;
};

// ---- the process-wide manager ---------------------------------------------------------------------
// The manager exists once: after ReleaseResourceManager no second one can be made.
ResourceManager* GetResourceManager();          // the manager, made on first call; null once released
ResourceManager* ExistingResourceManager();     // the manager, or null; never makes one
void ReleaseResourceManager();
bool LoadResourceDescription(const char* source, uint32_t size, const char* password, bool onDemand);
bool LoadAllPendingResources(plat::HWND notify, uint32_t msg);
uintptr_t GetResourceObject(uint32_t type, const char* name);   // the object, 0 when none
AnimationResource* GetAnimation(const char* name);
HTEXTURE GetTextureResource(const char* name);
const SoundData* GetEffectResource(const char* name);
const void* GetRawResource(const char* name, uint32_t* size);
// Tests only: lets a fresh manager be made after a release.
void ResetResourceManagerForTests();
