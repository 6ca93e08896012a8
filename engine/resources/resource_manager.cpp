/*
 * Keeps named entries, loads their objects from files and hands them out until release.
 * AddResource puts an entry in its type's map, where Find loads it on demand, or, for preloaded
 * textures and animations, in a pending map that Find does not search. LoadNext and LoadAllPending
 * move pending entries into the type maps, so they have to run before those names can be looked up
 * or bound. The caches hold plain pointers to entries of the type maps and are therefore cleared
 * before the entries are freed. The free functions at the end work on one global manager.
 */
#include "engine/resources/resource_manager.h"

#include "engine/graphics/handles.h"
#include "engine/resources/animation.h"
#include "engine/resources/file_loader.h"
#include "engine/resources/res_log.h"
#include "engine/resources/xml_reader.h"
#include "platform/crash.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <new>

// ---- names --------------------------------------------------------------------------------------
const char* ResourceTypeName(uint32_t type) {
  static const char* const names[kResourceTypeCount] = {"unknown", "texture", "animation", "effect", "stream"};
  return type < kResourceTypeCount ? names[type] : "invalid";
}

bool MakeFullResourceName(std::string* out, const char* name) {
  if (!out || !name || !*name) return false;
  // A point marks a name that already has its name space: "game.cardface" stays as it is,
  // "cardface" becomes "PUBLIC.cardface".
  if (std::strchr(name, '.')) *out = name;
  else *out = std::string("PUBLIC.") + name;
  return true;
}

bool IsBareResourceName(const char* name) {
  return name && *name && !std::strpbrk(name, "\\/.");
}

// ---- sounds ---------------------------------------------------------------------------------------
namespace {
SoundLayerHooks g_soundHooks;
}

// The hooks are copied. A handle is released through the hooks in force when its SoundData goes,
// not those that made it, so change them only while no sound holds a handle.
void SetSoundLayerHooks(const SoundLayerHooks& hooks) { g_soundHooks = hooks; }

SoundData::~SoundData() {
  if (handle && g_soundHooks.release) g_soundHooks.release(*this);
}

// ---- entries ---------------------------------------------------------------------------------------
ResourceEntry::ResourceEntry(const char* p) {
  if (p) {
    // At most 259 bytes are copied, which leaves room for the closing zero. A null path keeps the
    // empty default.
    size_t n = strnlen(p, sizeof path - 1);
    std::memcpy(path, p, n);
    path[n] = 0;
  }
}

ResourceEntry::~ResourceEntry() {
  FreeFileBuffer(data);
  if (texture) FreeTexture(texture);
  delete animation;
  delete sound;
}

bool ResourceEntry::Loaded() const { return Object() != 0; }

// The type selects which field counts, and effects and streams share the sound field. Loaded
// relies on this, so the type must be set before either is asked.
uintptr_t ResourceEntry::Object() const {
  switch (type) {
    case RES_RAW: return reinterpret_cast<uintptr_t>(data);
    case RES_TEXTURE: return uintptr_t(texture);
    case RES_ANIMATION: return reinterpret_cast<uintptr_t>(animation);
    default: return reinterpret_cast<uintptr_t>(sound);
  }
}

// ---- the manager ------------------------------------------------------------------------------------
ResourceManager::~ResourceManager() { ReleaseAll(); }

bool ResourceManager::Init() {
  if (!xml_) xml_ = CreateXmlReader();
  return xml_ != nullptr;
}

// Looks names up without loading anything, unlike Find, and takes only full names: a bare name is
// not completed with "PUBLIC." here.
bool ResourceManager::Exists(uint32_t type, const char* fullName) const {
  if (type >= kResourceTypeCount || !fullName) return false;
  std::string key(fullName);
  if (maps_[type].count(key)) return true;
  if (type == RES_TEXTURE) return pendingTextures_.count(key) != 0;
  if (type == RES_ANIMATION) return pendingAnimations_.count(key) != 0;
  return false;
}

bool ResourceManager::AddResource(uint32_t type, const char* fullName, ResourceEntry* entry, bool onDemand) {
  if (!entry || !fullName) return false;
  // This lookup can load the resource already registered under the name. It does not see pending
  // entries; a duplicate among those is refused by emplace below.
  if (Find(type, fullName)) {
    res::Log(0, "添加资源错误,资源管理器中已存在名为[%s]的资源!", fullName);
    return false;
  }
  if (type >= kResourceTypeCount) {
    res::Log(0, "Resource type error! -> {%s}{%s}", fullName, PathForLog(entry->path).c_str());
    return false;
  }
  EntryMap* map = &maps_[type];
  if (!onDemand && type == RES_TEXTURE) map = &pendingTextures_;
  if (!onDemand && type == RES_ANIMATION) map = &pendingAnimations_;
  if (!map->emplace(fullName, entry).second) return false;
  entry->type = type;
  return true;
}

// Returns only loaded entries. A failed load is not remembered, so the next lookup of that name
// tries the file again.
ResourceEntry* ResourceManager::Find(uint32_t type, const char* name) {
  std::string full;
  if (!MakeFullResourceName(&full, name) || type >= kResourceTypeCount) return nullptr;
  // The cache compares exactly, as the map does: two names that differ only in
  // letter case are two resources.
  Cache& cache = caches_[type];
  // The last hit per type skips the map search. The pointer stays good because entries in the type
  // maps are deleted only by ReleaseAll, which clears the caches first.
  if (cache.entry && cache.name == full) return cache.entry;
  auto it = maps_[type].find(full);
  if (it == maps_[type].end()) return nullptr;
  ResourceEntry* e = it->second;
  if (!e->Loaded() && !LoadEntry(e, type, full.c_str())) return nullptr;
  cache.name = full;
  cache.entry = e;
  return e;
}

bool ResourceManager::LoadEntry(ResourceEntry* e, uint32_t type, const char* fullName) {
  if (!e || type >= kResourceTypeCount) return false;
  // Set before Loaded is asked, since the type decides which field is tested.
  e->type = type;
  if (e->Loaded()) return true;
  const char* name = fullName ? fullName : "";
  switch (type) {
    case RES_RAW:
      e->data = LoadFile(e->path, &e->size, false);
      break;
    case RES_TEXTURE:
      e->texture = LoadTexture(e->path, 0);
      break;
    case RES_ANIMATION: {
      uint32_t size = 0;
      void* buf = LoadFile(e->path, &size, false);
      if (!buf) break;
      // An empty file holds no animation (and must not be taken for a file name).
      if (size == 0) res::Log(0, "加载动画 %s 时动画脚本异常!", name);
      else if (IsPackedAnimation(buf, size)) e->animation = ParseAnimationBinary(name, buf, size);
      else e->animation = ParseAnimationScript(xml_, name, buf, size);
      FreeFileBuffer(buf);
      break;
    }
    default: {
      uint32_t size = 0;
      void* buf = LoadFile(e->path, &size, false);
      if (!buf) break;
      if (size > 0) {
        auto* s = new (std::nothrow) SoundData;
        if (s) {
          const auto* b = static_cast<const uint8_t*>(buf);
          s->bytes.assign(b, b + size);
          s->stream = type == RES_STREAM;
          // The bytes and the stream flag are filled in before this call, because the hook gets
          // nothing but the SoundData to work from.
          if (g_soundHooks.make) s->handle = g_soundHooks.make(*s);
          if (!g_soundHooks.make || s->handle) e->sound = s;
          else delete s;
        }
      }
      FreeFileBuffer(buf);
      break;
    }
  }
  // The branches above report failure only by leaving the object field empty, so this one test
  // covers them all.
  return e->Loaded();
}

// ---- preload ---------------------------------------------------------------------------------------
int ResourceManager::PendingCount() const { return int(pendingTextures_.size() + pendingAnimations_.size()); }

void ResourceManager::FreeMap(EntryMap& map) {
  for (auto& kv : map) delete kv.second;
  map.clear();
}

// Loads the pending entry at it and moves it into the type map. On failure
// the whole pending map is freed.
bool ResourceManager::LoadPendingEntry(EntryMap& pending, uint32_t type, EntryMap::iterator it, bool unreadable) {
  // A copy, because the erase below destroys the key that the iterator refers to.
  std::string name = it->first;
  ResourceEntry* e = it->second;
  if (unreadable || !LoadEntry(e, type, name.c_str())) {
    FreeMap(pending);
    return false;
  }
  // The entry leaves the pending map before it enters the type map, so it is never in both and
  // cannot be deleted twice.
  pending.erase(it);
  if (!maps_[type].emplace(name, e).second) {
    delete e;  // a loaded twin already registered under that name
    return false;
  }
  return true;
}

// Textures go first, then animations. 0 means nothing is left. After a failed load that type's
// pending map is empty, so a later call after a texture failure goes on with the animations.
int ResourceManager::LoadNext() {
  EntryMap* pending = !pendingTextures_.empty() ? &pendingTextures_ : &pendingAnimations_;
  if (pending->empty()) return 0;
  uint32_t type = pending == &pendingTextures_ ? RES_TEXTURE : RES_ANIMATION;
  if (!LoadPendingEntry(*pending, type, pending->begin())) return -1;
  return PendingCount();
}

// Decoding the pictures is most of the start-up's work: their files are read
// one after another on this thread, then decoded side by side on a few threads,
// then registered in order. A file that cannot be read was reported by the
// read: it is answered so that the ordinary load does not read (and report)
// it again. A picture that cannot be decoded is left to the ordinary load.
std::set<const ResourceEntry*> ResourceManager::DecodePendingTextures() {
  // One picture on its way from file to texture. A job is claimed by a single thread, which alone
  // writes its texture field.
  struct Job {
    ResourceEntry* entry;
    std::vector<uint8_t> bytes;
    Texture* texture = nullptr;
  };
  std::vector<Job> jobs;
  std::set<const ResourceEntry*> unreadable;
  for (auto& [name, e] : pendingTextures_) {
    if (!e || e->Loaded()) continue;
    Job job{e, {}};
    if (ReadTextureFile(e->path, &job.bytes)) jobs.push_back(std::move(job));
    else unreadable.insert(e);
  }
  // Besides saving work, this keeps the helper count below from wrapping around: with no jobs it
  // would be 0 - 1 in an unsigned type.
  if (jobs.empty()) return unreadable;
  // The largest files first: the longest decode starts at once instead of
  // being picked up last and keeping the others waiting.
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, not jobs, so the jobs keep their map order for registration. Sizes 10, 40, 20
  // give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&jobs](size_t a, size_t b) { return jobs[a].bytes.size() > jobs[b].bytes.size(); });
  std::atomic<size_t> next{0};
  auto work = [&jobs, &order, &next] {
    // The atomic counter hands each index to exactly one thread, so the jobs need no lock. A
    // thread stops once the counter has passed the end.
    for (size_t k = next++; k < order.size(); k = next++) {
      Job& j = jobs[order[k]];
      j.texture = DecodeTextureBytes(j.bytes.data(), j.bytes.size());
    }
  };
  // This thread decodes too, hence the - 1. 20 jobs on 16 cores give min(20, 8) - 1 = 7 helpers; 3
  // jobs on 8 cores give 2. hardware_concurrency may return 0 when unknown, which the clamp raises
  // to 1.
  size_t helpers = std::min<size_t>(jobs.size(), std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8)) - 1;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.push_back(plat::StartThread(work));
    } catch (const std::system_error&) {
      break;   // no more threads: the ones started and this one share the rest
    }
  }
  work();
  // The joins must come before the results are read and before this function returns, as the
  // threads use its local variables by reference.
  for (std::thread& t : threads) t.join();
  // Handles are made on this thread and in map order, whichever decode ended first. An entry that
  // has its handle counts as loaded, so LoadPendingEntry then only moves it.
  for (Job& j : jobs)
    if (j.texture) j.entry->texture = AddTexture(j.texture);
  return unreadable;
}

bool ResourceManager::LoadAllPending(plat::HWND notify, uint32_t msg) {
  const bool report = notify && msg > plat::WM_USER;
  auto post = [&](plat::WPARAM wp, plat::LPARAM lp) {
    if (report) plat::PostMessage(notify, msg, wp, lp);
  };
  // Taken once at the start, because PendingCount shrinks as entries move to the type maps.
  const int total = PendingCount();
  int done = 0;
  // Posted before the decoding, the long step, so the window learns of the start without waiting
  // for it.
  post(0, 0);
  const std::set<const ResourceEntry*> unreadable = DecodePendingTextures();
  for (uint32_t type : {uint32_t(RES_TEXTURE), uint32_t(RES_ANIMATION)}) {
    EntryMap& pending = type == RES_TEXTURE ? pendingTextures_ : pendingAnimations_;
    while (!pending.empty()) {
      // Asked before LoadPendingEntry, which may delete the entry. The set is only compared by
      // pointer.
      const bool known = type == RES_TEXTURE && unreadable.count(pending.begin()->second) != 0;
      if (!LoadPendingEntry(pending, type, pending.begin(), known)) {
        post(3, 0);
        return false;
      }
      // Keeps the notify window responsive: one of its waiting messages is
      // handled instead of posting another.
      plat::MSG m;
      // total is the low word and done the high word, where done does not yet count the entry just
      // loaded: the third of 5 posts (2 << 16) | 5. A step that dispatches a waiting message posts
      // no progress, so a receiver can't count on seeing every number.
      if (report && plat::PeekMessage(&m, notify, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&m);
      else post(1, plat::LPARAM(plat::MAKELONG(total, done)));
      ++done;
    }
  }
  post(2, 0);
  return true;
}

// ---- binding -------------------------------------------------------------------------------------------
bool ResourceManager::BindAnimation(AnimInstance* inst, const char* name, uint32_t first, uint32_t count) {
  if (!inst) return false;
  ResourceEntry* e = Find(RES_ANIMATION, name);
  AnimationResource* anim = e ? e->animation : nullptr;
  if (!anim) return false;
  uint32_t n = anim->FrameCount();
  if (first >= n) return false;
  // 0 or too large a count becomes the full length n, which the next check accepts only with first
  // = 0. With n = 10 and first = 4, count 6 passes (9 < 10) and count 7 is refused. The 64-bit sum
  // cannot wrap for a large first or count.
  if (count == 0 || count > n) count = n;
  if (uint64_t(first) + count - 1 >= n) return false;
  // Up to here a refusal leaves inst untouched. From here on a false return leaves it with only
  // the frames appended before the failing one.
  inst->Clear();
  for (uint32_t i = 0; i < count; ++i) {
    const AnimFrame* f = anim->FrameAt(first + i);
    // Loads an on-demand texture at this point. One still pending is not found, so preloading has
    // to come before binding.
    ResourceEntry* tex = f ? Find(RES_TEXTURE, f->texture) : nullptr;
    if (!tex || !tex->texture) {
      res::Log(0, "创建动画 %s 第 %d 帧时失败,找不到纹理(resname=%s)!", name, int(i + 1), f ? f->texture : "");
      return false;
    }
    FrameView* v = TakeFrameView();
    v->sprite.Set(tex->texture, f->x, f->y, f->w, f->h, f->alpha);
    v->offsetX = f->offsetX;
    v->offsetY = f->offsetY;
    v->method = f->method;
    v->sleep = f->sleep;
    // A sound that can't be found does not stop the binding; the frame is kept with a null sound.
    if (f->effect[0]) {
      ResourceEntry* snd = Find(RES_EFFECT, f->effect);
      v->sound = snd ? snd->sound : nullptr;
    }
    inst->Append(v);
  }
  if (anim->header.width != 0 && anim->header.height != 0) {
    inst->width = int32_t(anim->header.width);
    inst->height = int32_t(anim->header.height);
  } else {
    // views[0] exists here: first < n makes count at least 1, and the loop has appended a view for
    // each frame.
    inst->width = inst->views[0]->sprite.w;
    inst->height = inst->views[0]->sprite.h;
  }
  inst->clip = anim->header.clip;
  return true;
}

bool ResourceManager::BindTexture(AnimInstance* inst, const char* textureName, int32_t x, int32_t y, int32_t w,
                                  int32_t h, int32_t offsetX, int32_t offsetY, uint8_t alpha) {
  if (!inst) return false;
  ResourceEntry* e = Find(RES_TEXTURE, textureName);
  if (!e || !e->texture) {
    res::Log(0, "创建单帧纹理动画时失败,找不到纹理(resname=%s)!", textureName ? textureName : "");
    return false;
  }
  inst->Clear();
  // A zero width or height stands for the whole texture's, and the filled-in size also becomes the
  // instance's size below.
  if (w == 0) w = int32_t(GetTextureWidth(e->texture, true));
  if (h == 0) h = int32_t(GetTextureHeight(e->texture));
  FrameView* v = TakeFrameView();
  v->sprite.Set(e->texture, x, y, w, h, alpha);
  v->offsetX = offsetX;
  v->offsetY = offsetY;
  inst->Append(v);
  inst->width = w;
  inst->height = h;
  inst->clip = 0;
  return true;
}

// ---- release ---------------------------------------------------------------------------------------------
void ResourceManager::ClearCaches() {
  for (Cache& c : caches_) c = Cache();
}

bool ResourceManager::ReleaseAll() {
  // The caches point at entries that the next lines delete, so they are emptied first.
  ClearCaches();
  for (EntryMap& m : maps_) FreeMap(m);
  FreeMap(pendingTextures_);
  FreeMap(pendingAnimations_);
  // Nulling the pointer makes a second ReleaseAll harmless, as happens when the destructor follows
  // an explicit call. Init makes a new reader if the object is used again.
  if (xml_) xml_->Release();
  xml_ = nullptr;
  return true;
}

// ---- the process-wide manager --------------------------------------------------------------------------------
namespace {
ResourceManager* g_manager = nullptr;
bool g_initialised = false;  // never cleared: one manager per process
}  // namespace

ResourceManager* GetResourceManager() {
  if (g_manager) return g_manager;
  if (g_initialised) return nullptr;
  auto* m = new (std::nothrow) ResourceManager;
  if (!m) return nullptr;
  if (!m->Init()) {
    delete m;
    return nullptr;
  }
  // Set only after Init has succeeded, so a failed first attempt can be repeated by the next call.
  g_initialised = true;
  g_manager = m;
  return m;
}

ResourceManager* ExistingResourceManager() { return g_manager; }

void ReleaseResourceManager() {
  if (!g_manager) return;
  // g_manager stays set while the entries are freed, so ExistingResourceManager still returns the
  // manager to code that runs during the release.
  g_manager->ReleaseAll();
  delete g_manager;
  g_manager = nullptr;
}

void ResetResourceManagerForTests() {
  ReleaseResourceManager();
  g_initialised = false;
}

// May make the manager, unlike the lookups further down, which use g_manager as it is and find
// nothing before the first GetResourceManager call.
bool LoadResourceDescription(const char* source, uint32_t size, const char* password, bool onDemand) {
  ResourceManager* m = GetResourceManager();
  return m && m->LoadDescription(source, size, password, onDemand);
}

bool LoadAllPendingResources(plat::HWND notify, uint32_t msg) {
  ResourceManager* m = GetResourceManager();
  return m && m->LoadAllPending(notify, msg);
}

// 0 covers no manager, an unknown or still pending name, and a file that failed to load; the
// caller can't tell these apart.
uintptr_t GetResourceObject(uint32_t type, const char* name) {
  ResourceEntry* e = g_manager ? g_manager->Find(type, name) : nullptr;
  return e ? e->Object() : 0;
}

AnimationResource* GetAnimation(const char* name) {
  ResourceEntry* e = g_manager ? g_manager->Find(RES_ANIMATION, name) : nullptr;
  return e ? e->animation : nullptr;
}

HTEXTURE GetTextureResource(const char* name) {
  ResourceEntry* e = g_manager ? g_manager->Find(RES_TEXTURE, name) : nullptr;
  return e ? e->texture : 0;
}

const SoundData* GetEffectResource(const char* name) {
  ResourceEntry* e = g_manager ? g_manager->Find(RES_EFFECT, name) : nullptr;
  return e ? e->sound : nullptr;
}

// The size is written on failure too, as 0. The bytes belong to the manager: the caller must not
// free them or use them after the release.
const void* GetRawResource(const char* name, uint32_t* size) {
  ResourceEntry* e = g_manager ? g_manager->Find(RES_RAW, name) : nullptr;
  if (size) *size = e ? e->size : 0;
  return e ? e->data : nullptr;
}
