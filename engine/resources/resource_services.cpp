// The engine's start-up and release calls into the resource manager.
#include "engine/resources/resource_services.h"

#include "engine/resources/resource_manager.h"

bool CreateResourceManagerIfNeeded() { return GetResourceManager() != nullptr; }

int PendingResourceCount() {
  ResourceManager* m = ExistingResourceManager();
  return m ? m->PendingCount() : 0;
}

int LoadNextPendingResource() {
  ResourceManager* m = ExistingResourceManager();
  return m ? m->LoadNext() : -1;
}

void ReleaseResourceManagerIfAny() { ReleaseResourceManager(); }
