/*
 * Builds the catalogue of rig parts from a rigs script and hands them to player profiles, which
 * assemble an Agent rig from them. Load first frees every part, then reads AddChassis and AddPilot
 * lines that create parts, and later lines that attach animations, a body, a canopy or an icon
 * cell to the part last made. The catalogue owns the chassis records, the parts and the profiles,
 * while the meshes stay in the mesh library. Every profile is undressed before parts are deleted,
 * so no rig keeps an attachment to a freed part. Texture release and restore work on file names
 * through TheMeshDeviceHooks, keeping whatever the worn parts use.
 */
#include "campaign/RigCatalog.h"

#include "campaign/PlayerProfile.h"
#include "host/Lexer.h"
#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "platform/Files.h"
#include "render/Animation.h"
#include "render/IndexedMesh.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/CatalogueScript.h"

#include <cstring>
#include <string>
#include <vector>

RigCatalog* TheRigCatalog = nullptr;

namespace {

// The file names of a part's textures, as the texture manager keys them.
void CollectTextureNames(const Entity* part, std::vector<std::string>* names)
{
    // A part without a mesh adds nothing, so callers can pass the null body or canopy of a record.
    if (!part || !part->mesh) return;
    for (const MeshMaterial& material : part->mesh->materials)
        for (const char* texture : {material.textureName, material.normalMapName, material.specularMapName}) {
            // Empty names and the placeholders "none" and "NO_TEXTURE", in any case, are skipped,
            // so only real files reach the device hooks.
            if (!texture[0] || StrICmp(texture, "none") == 0 || StrICmp(texture, "NO_TEXTURE") == 0) continue;
            char key[MAX_PATH_TEXT];
            GetFileName(texture, key);
            // A texture used by several materials is pushed once for each use; Contains and the
            // release loop tolerate the repeats.
            names->push_back(key);
        }
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    // Names compare without regard to case, matching how the catalogue finds parts.
    for (const std::string& held : names)
        if (StrICmp(held.c_str(), name.c_str()) == 0) return true;
    return false;
}

// The parts the current rig wears, and every part of the catalogue.
void WornParts(const RigCatalog& catalog, std::vector<const Entity*>* parts)
{
    // With no current profile nothing is worn, and the list stays empty.
    const PlayerProfile* profile = catalog.currentProfile;
    if (!profile) return;
    if (const ChassisRecord* record = profile->chassis) {
        // Body and canopy may be null here, as may the pilot below; every caller skips null
        // entries.
        parts->push_back(record->chassis);
        parts->push_back(record->body);
        parts->push_back(record->canopy);
    }
    parts->push_back(profile->pilot);
}

void AllParts(const RigCatalog& catalog, std::vector<const Entity*>* parts)
{
    // Pilots come after all chassis records; order matters only to callers that walk the list.
    for (auto* node = catalog.chassisList.head; node; node = node->next) {
        parts->push_back(node->value->chassis);
        parts->push_back(node->value->body);
        parts->push_back(node->value->canopy);
    }
    for (auto* node = catalog.pilotList.head; node; node = node->next) parts->push_back(node->value);
}

}  // namespace

RigPart::RigPart(const char* partName, IndexedMesh* partMesh)
{
    // The name is copied into the entity's own buffer, so partName may be a temporary.
    CopyText(name, sizeof name, partName);
    mesh = partMesh;
    meshStates[0] = partMesh;
    // With meshStates[0] set, a rig that copies these fields gets a single-state mesh, or none
    // when partMesh is null.
    meshCount = partMesh ? 1 : 0;
    scale = 1.0f;
    MatrixIdentity(&world);
}

RigCatalog::RigCatalog()
{
    // Both lists are sized for RIG_CATALOG_PARTS entries, the same cap Load enforces.
    chassisList.Init(RIG_CATALOG_PARTS);
    pilotList.Init(RIG_CATALOG_PARTS);
}

RigCatalog::~RigCatalog()
{
    // The profiles' rigs wear parts of the catalogue: they go first.
    delete currentProfile;
    // Nulled so that ClearParts's undress step skips this profile instead of touching freed
    // memory.
    currentProfile = nullptr;
    for (PlayerProfile*& profile : earlierProfiles) {
        // Every slot is visited, including empty ones; deleting null does nothing.
        delete profile;
        profile = nullptr;
    }
    // By now every profile is null, so ClearParts only frees parts.
    ClearParts();
    // Clears the global only when it points at this catalogue, so destroying another instance
    // leaves it alone.
    if (TheRigCatalog == this) TheRigCatalog = nullptr;
}

void RigCatalog::ClearParts()
{
    // Profiles that wore the parts take them off and forget them.
    auto undress = [](PlayerProfile* profile) {
        // Empty slots of earlierProfiles arrive here as null.
        if (!profile) return;
        if (profile->rig)
            for (const char* slot : {"body", "pilot", "canopy"}) profile->rig->RemoveAttachment(slot);
        profile->chassis = nullptr;
        profile->pilot = nullptr;
    };
    for (PlayerProfile* profile : earlierProfiles) undress(profile);
    undress(currentProfile);
    for (auto* node = chassisList.head; node; node = node->next) {
        ChassisRecord* record = node->value;
        // Deletes the RigPart entities only; their meshes belong to the mesh library.
        delete record->chassis;
        delete record->body;
        delete record->canopy;
        delete record;
    }
    // The list is cleared after the walk, since the walk still follows the nodes.
    chassisList.Clear();
    for (auto* node = pilotList.head; node; node = node->next) delete node->value;
    pilotList.Clear();
}

void RigCatalog::Init()
{
    // SetDefaultRig looks its parts up through TheRigCatalog by name, so the script has to be read
    // before the profile is dressed.
    Load(RIGS_SCRIPT);
    PlayerProfile* profile = new PlayerProfile();
    SetCurrentProfile(profile);
    profile->SetDefaultRig();
    // Marks the profile as the one made at start-up.
    profile->flags |= PROFILE_STARTUP;
}

void RigCatalog::SetCurrentProfile(PlayerProfile* profile)
{
    // Setting the same profile again would otherwise file it among the earlier profiles while it
    // is still current.
    if (profile == currentProfile) return;
    if (currentProfile) {
        // With four slots, the fifth replaced profile is deleted rather than kept.
        if (earlierCount < RIG_EARLIER_PROFILES)
            earlierProfiles[earlierCount++] = currentProfile;
        else
            delete currentProfile;  // no room to keep it: nothing refers to it any more
    }
    currentProfile = profile;
}

bool RigCatalog::Load(const char* path)
{
    // Runs before the file is read, so a script that fails to open leaves the catalogue empty, as
    // the header states.
    ClearParts();
    std::string text;
    // A null or empty path falls back to RIGS_SCRIPT.
    const char* file = path && *path ? path : RIGS_SCRIPT;
    if (!ReadDataScript(file, &text)) return false;
    // The file name goes to the lexer so its warnings can name the script.
    Lexer in(text.data(), text.size(), SCRIPT_RULES, file);
    // part is the part last made and record the chassis last made; later lines of the script apply
    // to them.
    Entity* part = nullptr;
    ChassisRecord* record = nullptr;
    // Keywords of the part lines keep their case; the animation and icon lines do not.
    auto exact = [](const char* token, const char* keyword) { return strcmp(token, keyword) == 0; };
    while (const char* token = in.Next()) {
        // The keyword is copied before further values are read from the lexer.
        std::string key = token;
        const char* k = key.c_str();
        if (exact(k, "AddChassis") || exact(k, "AddPilot")) {
            const bool isChassis = exact(k, "AddChassis");
            const char* what = isChassis ? "chassis" : "pilot";
            // Both values are read before any check, so a rejected line leaves no stray tokens
            // behind.
            std::string partName = in.NextValue();
            std::string meshFile = in.NextValue();
            IndexedMesh* mesh = LoadLibraryMesh(meshFile.c_str(), true);
            if (!mesh) {
                in.Warn(in.Line(), "%s '%s': no mesh '%s'", what, partName.c_str(), meshFile.c_str());
                // part and record keep pointing at the previous part, so the ANIM and AddBody
                // lines that follow go to it.
                continue;
            }
            // Each list holds at most RIG_CATALOG_PARTS (16) parts; a 17th chassis is warned about
            // and skipped.
            if ((isChassis ? chassisList.count : pilotList.count) >= RIG_CATALOG_PARTS) {
                in.Warn(in.Line(), "%s '%s': the catalogue is full", what, partName.c_str());
                continue;
            }
            RigPart* made = new RigPart(partName.c_str(), mesh);
            if (isChassis) {
                // Each chassis starts a new record, with no body or canopy until AddBody or
                // AddCanopy lines follow.
                record = new ChassisRecord();
                record->chassis = made;
                chassisList.PushBack(record);
            } else {
                pilotList.PushBack(made);
            }
            part = made;
        } else if (StrICmp(k, "ANIM_IDLE") == 0 || StrICmp(k, "ANIM_WALK") == 0 || StrICmp(k, "ANIM_ATTACK") == 0) {
            std::string file = in.NextValue();
            int kind = StrICmp(k, "ANIM_IDLE") == 0 ? ANIM_IDLE : StrICmp(k, "ANIM_WALK") == 0 ? ANIM_WALK : ANIM_ATTACK;
            // Before any part exists, the file name is read and dropped.
            if (part && part->mesh) AddMeshAnimation(part->mesh, file.c_str(), kind, 0, true);
        } else if (exact(k, "Hull") || exact(k, "Speed")) {
            float ignored = 0.0f;
            // Hull and Speed values are read so they are not taken as keywords, then discarded.
            in.ReadFloat(k, &ignored);
        } else if (exact(k, "AddBody") || exact(k, "AddCanopy")) {
            bool body = exact(k, "AddBody");
            std::string meshFile = in.NextValue();
            // The mesh name is already read, so skipping here still keeps the script in step.
            if (!record || !part) continue;
            IndexedMesh* mesh = LoadLibraryMesh(meshFile.c_str(), true);
            if (!mesh) {
                in.Warn(in.Line(), "no mesh '%s'", meshFile.c_str());
                continue;
            }
            char partName[160];
            // For a part named "scout", this makes "scout_body" or "scout_canopy", cut to fit 160
            // bytes.
            snprintf(partName, sizeof partName, body ? "%s_body" : "%s_canopy", part->name);
            RigPart*& slot = body ? record->body : record->canopy;
            // A second AddBody or AddCanopy for the same chassis replaces the part made by the
            // first.
            delete slot;
            slot = new RigPart(partName, mesh);
        } else if (StrICmp(k, "ICONSHEET") == 0) {
            in.NextValue();  // the sheet is the character screen's
            int cell[4] = {};
            // Each of the four values is read with the bounds 0 and 255, one value per byte of the
            // word.
            for (int& value : cell) in.ReadInt(k, &value, 0, 255);
            // For the cell values 4 2 1 0, iconWord becomes 0x04020100, with the first value in
            // the top byte.
            if (record)
                record->iconWord = (uint32_t)cell[0] << 24 | (uint32_t)cell[1] << 16 | (uint32_t)cell[2] << 8 | (uint32_t)cell[3];
        }
    }
    // Unknown keywords fall through every branch and are ignored; once the file opens, Load
    // reports true.
    return true;
}

ChassisRecord* RigCatalog::FindChassis(const char* name) const
{
    if (!name) return nullptr;
    for (auto* node = chassisList.head; node; node = node->next)
        if (node->value->chassis && StrICmp(node->value->chassis->name, name) == 0) return node->value;
    return nullptr;
}

RigPart* RigCatalog::FindPilot(const char* name) const
{
    if (!name) return nullptr;
    for (auto* node = pilotList.head; node; node = node->next)
        if (StrICmp(node->value->name, name) == 0) return node->value;
    return nullptr;
}

ChassisRecord* RigCatalog::NextChassis(const ChassisRecord* record) const
{
    for (auto* node = chassisList.head; node; node = node->next)
        if (node->value == record) return node->next ? node->next->value : chassisList.head->value;
    return nullptr;
}

RigPart* RigCatalog::NextPilot(const RigPart* pilot) const
{
    for (auto* node = pilotList.head; node; node = node->next)
        if (node->value == pilot) return node->next ? node->next->value : pilotList.head->value;
    return nullptr;
}

void RigCatalog::RestoreRigTextures(bool all)
{
    std::vector<const Entity*> parts;
    // With no current profile nothing counts as worn, so every part is restored.
    if (all || !currentProfile)
        AllParts(*this, &parts);
    else
        WornParts(*this, &parts);
    for (const Entity* part : parts) {
        if (!part || !part->mesh) continue;
        std::vector<std::string> names;
        CollectTextureNames(part, &names);
        // Textures are reloaded by file name before the mesh's own buffers are restored.
        for (const std::string& texture : names) TheMeshDeviceHooks->ReloadTexture(texture.c_str());
        part->mesh->RestoreBuffers();
    }
}

void RigCatalog::ReleaseRigTextures()
{
    // worn can hold null entries; they match no part of all that has a mesh.
    std::vector<const Entity*> worn, all;
    WornParts(*this, &worn);
    AllParts(*this, &all);
    // A texture the rig wears stays, even when another part shares it.
    std::vector<std::string> kept;
    // If worn chassis A and unworn chassis B both use one texture, B's buffers are released but
    // the texture stays loaded.
    for (const Entity* part : worn) CollectTextureNames(part, &kept);
    for (const Entity* part : all) {
        if (!part || !part->mesh) continue;
        bool wornPart = false;
        // Compares pointers, so only the very parts the rig wears are spared.
        for (const Entity* w : worn) wornPart = wornPart || w == part;
        if (wornPart) continue;
        std::vector<std::string> names;
        CollectTextureNames(part, &names);
        for (const std::string& texture : names)
            if (!Contains(kept, texture) && !strstr(texture.c_str(), "normalMapNone"))
                TheMeshDeviceHooks->ReleaseTexture(texture.c_str());
        // Buffers are released even when every texture of the part was kept.
        part->mesh->ReleaseBuffers();
    }
}

// ---- The rig of a profile

void PlayerProfile::SetDefaultRig()
{
    // The profile's record is cleared before the defaults are chosen.
    ClearRecord();
    // Without a catalogue, or without a chassis named "basic" or a pilot named "default", the
    // matching pointer is left null.
    chassis = TheRigCatalog ? TheRigCatalog->FindChassis("basic") : nullptr;
    pilot = TheRigCatalog ? TheRigCatalog->FindPilot("default") : nullptr;
    // Any earlier rig is deleted and replaced, so the profile owns exactly one rig.
    delete rig;
    rig = new Agent();
    CopyText(rig->name, sizeof rig->name, "Builder");
    rig->flags |= ENTITY_AGENT | ENTITY_AI | ENTITY_PLAYER | ENTITY_PLACED;
    rig->alignment = ALIGN_PLAYER;
    // These values apply only when no "Builder" agent type with a prototype exists; otherwise the
    // prototype overrides them below.
    rig->speed = 5.0f;
    rig->noticeRange = rig->attackRange = 75.0f;
    rig->maxHealth = rig->health = 500.0f;
    AgentType* type = TheGame && TheGame->agentTypes ? TheGame->agentTypes->FindType("Builder") : nullptr;
    if (type && type->prototype) {
        const Agent* prototype = type->prototype;
        rig->agentType = type;
        rig->speed = prototype->speed;
        rig->noticeRange = prototype->noticeRange;
        rig->attackRange = prototype->attackRange;
        rig->maxHealth = prototype->maxHealth;
        rig->health = prototype->health;
        rig->maxShield = prototype->maxShield;
        rig->shield = prototype->shield;
        rig->damage = prototype->damage;
        rig->composition = prototype->composition;
        rig->scale = prototype->scale;
        // What the HUD's command panel offers for the rig.
        rig->commandWord = prototype->commandWord;
        // Class bits are OR'ed in, so the flags the rig already has are kept.
        rig->classWord |= prototype->classWord;
        rig->brainKind = prototype->brainKind;
    }
    if (chassis && chassis->chassis) {
        // Only the chassis mesh is set here; body, pilot and canopy wait for AttachRigParts.
        rig->mesh = chassis->chassis->mesh;
        rig->meshStates[0] = rig->mesh;
        rig->meshCount = rig->mesh ? 1 : 0;
    }
}

void PlayerProfile::AttachRigParts()
{
    // Without a rig or a chassis part, the rig is left as it is.
    if (!rig || !chassis || !chassis->chassis) return;
    rig->mesh = chassis->chassis->mesh;
    rig->meshStates[0] = rig->mesh;
    rig->meshCount = rig->mesh ? 1 : 0;
    // Each slot is emptied before being refilled, so calling this again never stacks two parts in
    // one slot.
    rig->RemoveAttachment("body");
    if (chassis->body) rig->AddAttachment(chassis->body, "body", "attach");
    rig->RemoveAttachment("pilot");
    if (pilot) rig->AddAttachment(pilot, "pilot", "pilot");
    rig->RemoveAttachment("canopy");
    if (chassis->canopy) rig->AddAttachment(chassis->canopy, "canopy", "attach");
    // Rebinding comes after every slot is set, so all three parts bind in a single pass.
    rig->RebindAttachments();
    // "none" and "default" both mean the unpainted chassis, which SetRigPaint takes as null.
    if (StrICmp(rigPaint, "none") == 0 || StrICmp(rigPaint, "default") == 0)
        SetRigPaint(nullptr);
    else
        SetRigPaint(rigPaint);
}

void PlayerProfile::SetRigPaint(const char* paint)
{
    IndexedMesh* mesh = chassis && chassis->chassis ? chassis->chassis->mesh : nullptr;
    // The paint is the profile's name for it; the device's side draws the chassis in it.
    if (mesh) TheMeshDeviceHooks->PaintTextures(*mesh, paint);
    // A null paint is stored as "default", which AttachRigParts maps back to null.
    CopyText(rigPaint, sizeof rigPaint, paint ? paint : "default");
}
