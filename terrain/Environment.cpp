// The environment table, its script, and selecting an environment onto the terrain.
#include "terrain/Environment.h"

#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "mechanics/Scene.h"
#include "platform/Files.h"
#include "render/IndexedMesh.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainHooks.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// The four ground texture names the ground meshes take: slots 0 to 2 are the three ground textures
// and slot 3 the normal map, as SetGroundTextures and SetEnvironment fill them. ResetSlots puts
// the defaults back at start-up and in ClearAll, and SetEnvironment overwrites all four.
char GroundTextureSlots[GROUND_TEXTURE_SLOTS][256];

namespace {

// The script that LoadScript() reads when it is given no path, and so the one EnsureLoaded reads.
constexpr const char* SCRIPT_PATH = "Data/scripts/environments.cgs";
// The names ResetSlots copies back into GroundTextureSlots, one per slot and in the same order.
const char* const DEFAULT_SLOTS[GROUND_TEXTURE_SLOTS] = {
    "data/textures/terrain/Grass_9_1.jpg",
    "data/textures/terrain/Rocky_2-1.jpg",
    "data/textures/terrain/rock02M.jpg",
    "data/textures/terrain/GRND_B08.dds",
};
// The fog before any environment has been chosen: a dark teal.
const Vec4 DEFAULT_FOG(0.1216f, 0.2353f, 0.2863f, 1.0f);

// Only the first Count records are live. ClearAll and a reload set Count back without wiping the
// records, so an old record stays hidden until a new block resets it.
Environment Table[MAX_ENVIRONMENTS];
int Count = 0;
// Set as soon as a load is tried, even when the file cannot be opened, so EnsureLoaded never tries
// a second time until ClearAll clears it.
bool Loaded = false;
// The table index that Terrain::SetEnvironment last chose, or -1 for none. A reload can leave it
// at or past Count, and then GetCurrent returns null.
int Current = -1;

void ResetSlots()
{
    for (int i = 0; i < GROUND_TEXTURE_SLOTS; ++i) CopyText(GroundTextureSlots[i], sizeof GroundTextureSlots[i], DEFAULT_SLOTS[i]);
}

// Fills the slots before anything reads them.
struct SlotDefaults {
    SlotDefaults() { ResetSlots(); }
} slotDefaults;

// One keyword of a DefineEnvironment block and the field it fills.
struct Field {
    const char* keyword;
    enum Kind { TEXT, INT, FLOATS } kind;
    size_t offset;
    size_t size;  // characters of a text, number of floats
};

// offsetof gives ReadField the member's place inside the record's bytes. For TEXT the size is the
// member's capacity, which is passed on to CopyText. For FLOATS it is the number of values read,
// and INT ignores it.
#define FIELD(keyword, kind, member, size) {keyword, Field::kind, offsetof(Environment, member), size}
// Each token is tried against these keywords in order and the first match wins. An unknown keyword
// consumes only itself, so its value comes round as the next token and is skipped unless it
// happens to equal a keyword.
const Field FIELDS[] = {
    FIELD("texture1", TEXT, texture1, sizeof(Environment::texture1)),
    FIELD("texture2", TEXT, texture2, sizeof(Environment::texture2)),
    FIELD("texture3", TEXT, texture3, sizeof(Environment::texture3)),
    FIELD("normalmap", TEXT, normalmap, sizeof(Environment::normalmap)),
    FIELD("colormap", TEXT, colormap, sizeof(Environment::colormap)),
    FIELD("rivers", FLOATS, rivers, 1),
    FIELD("rivercolor", FLOATS, rivercolor, 4),
    FIELD("shader", TEXT, shader, sizeof(Environment::shader)),
    FIELD("minlevel", INT, minlevel, 1),
    FIELD("splat_texture", TEXT, splat_texture, sizeof(Environment::splat_texture)),
    FIELD("splat_normalmap", TEXT, splat_normalmap, sizeof(Environment::splat_normalmap)),
    FIELD("bumpVals", FLOATS, bumpVals, 2),
    FIELD("population", FLOATS, population, 1),
    FIELD("weatherType", INT, weatherType, 1),
    FIELD("shadowValue", FLOATS, shadowValue, 1),
};
#undef FIELD

void ReadField(Lexer& lexer, const Field& field, Environment* record)
{
    char* base = reinterpret_cast<char*>(record) + field.offset;
    switch (field.kind) {
    case Field::TEXT:
        // The next token is taken as the text whatever it is, with the member's size as the limit.
        CopyText(base, field.size, lexer.NextValue());
        break;
    case Field::INT: {
        // A value that is no number leaves the field as it was (the read logs it).
        int value;
        if (lexer.ReadInt(field.keyword, &value)) *reinterpret_cast<int*>(base) = value;
        break;
    }
    case Field::FLOATS:
        // rivercolor reads four values in a row. A value that fails keeps only that element as it
        // was, and the loop still reads the rest of the count.
        for (size_t i = 0; i < field.size; ++i) {
            float value;
            if (lexer.ReadFloat(field.keyword, &value)) reinterpret_cast<float*>(base)[i] = value;
        }
        break;
    }
}

}  // namespace

void Environment::Reset(int tableIndex)
{
    // Every field is zero first. Then the values a block may leave out get their non-zero
    // defaults, for example rivers 0.5 and bumpVals (0.4, 0.75).
    memset(this, 0, sizeof *this);
    CopyText(shader, sizeof shader, "terrain.fx");
    index = tableIndex;
    rivers = 0.5f;
    bumpVals[0] = 0.4f;
    bumpVals[1] = 0.75f;
    population = 0.1f;
    shadowValue = 0.2f;
}

void Environment::EnsureLoaded()
{
    if (Loaded) return;
    LoadScript();
}

void Environment::LoadScript()
{
    LoadScript(SCRIPT_PATH);
}

void Environment::LoadScript(const char* path)
{
    // The environment in use, to select again once the table is read anew.
    char current[sizeof Table[0].name] = "";
    // The name is saved before Count drops to zero, because the records are overwritten in place
    // as the script is read.
    if (Current >= 0 && Current < Count) CopyText(current, sizeof current, Table[Current].name);
    Count = 0;
    // Loaded is set before the open, so a missing script counts as loaded with no environments.
    Loaded = true;
    ScriptReader script;
    if (!path || !script.Open(path)) return;
    Lexer& lexer = *script.Tokens();
    Environment* record = nullptr;
    while (const char* token = lexer.Next()) {
        // The block keyword keeps its case; the keywords inside it do not.
        if (strcmp(token, "DefineEnvironment") == 0) {
            int line = lexer.Line();
            std::string name = lexer.NextValue();
            // Past the limit the record goes null, so every keyword up to the next
            // DefineEnvironment block is dropped.
            if (Count >= MAX_ENVIRONMENTS) {
                lexer.Warn(line, "more than %d environments: '%s' is left out", MAX_ENVIRONMENTS, name.c_str());
                record = nullptr;
                continue;
            }
            record = &Table[Count];
            // The record is reset with its table index before Count counts it, and it takes the
            // block's name after that.
            record->Reset(Count);
            ++Count;
            CopyText(record->name, sizeof record->name, name.c_str());
            continue;
        }
        // Keywords that come before the first DefineEnvironment block, or inside one that was left
        // out, change nothing.
        if (!record) continue;
        for (const Field& field : FIELDS)
            if (lexer.Is(token, field.keyword)) {
                ReadField(lexer, field, record);
                break;
            }
    }
    script.Close();
    // A reload keeps the environment in use: by its name, or (when the script no longer has
    // it) whatever now stands in its place.
    if (Current >= 0 && Current < Count) {
        char name[sizeof Table[0].name];
        // For example, if "winter" was at index 2 and the new script no longer has it but has four
        // entries, then whatever entry 2 now is gets selected. Current itself stays unchanged
        // until SetEnvironment finds the name.
        CopyText(name, sizeof name, FindIndex(current) >= 0 ? current : Table[Current].name);
        TheTerrain.SetEnvironment(name);
    }
}

int Environment::GetCount()
{
    return Count;
}

Environment* Environment::Get(int index)
{
    // Any index outside 0 to Count - 1 gives null, including the -1 that FindIndex returns.
    return index >= 0 && index < Count ? &Table[index] : nullptr;
}

int Environment::FindIndex(const char* name)
{
    if (!name) return -1;
    // Records are searched in table order, so when two blocks share a name the first one wins. A
    // null name gives -1.
    for (int i = 0; i < Count; ++i)
        if (StrICmp(Table[i].name, name) == 0) return i;
    return -1;
}

int Environment::FindByName(const char* name)
{
    int index = FindIndex(name);
    // An unknown name gives 0. With an empty table that 0 still matches no record, and Get turns
    // it into null.
    return index < 0 ? 0 : index;
}

Environment* Environment::GetCurrent()
{
    // This is null before any load, after ClearAll, and when a reload left fewer records than
    // Current.
    return Loaded && Current >= 0 && Current < MAX_ENVIRONMENTS && Current < Count ? &Table[Current] : nullptr;
}

int Environment::GetCurrentIndex()
{
    return GetCurrent() ? Current : -1;
}

Vec4 Environment::GetFogColour()
{
    const Environment* current = GetCurrent();
    if (!current) return DEFAULT_FOG;
    // The environment's rivercolor is used as the fog colour, in the order r, g, b, a.
    return Vec4(current->rivercolor[0], current->rivercolor[1], current->rivercolor[2], current->rivercolor[3]);
}

void Environment::ClearAll()
{
    Count = 0;
    Loaded = false;
    Current = -1;
    // The table is only hidden, since Count is 0. The ground slots, however, return to their
    // defaults.
    ResetSlots();
}

EnvironmentTint GetEnvironmentTint(const char* name)
{
    static const struct {
        const char* name;
        EnvironmentTint tint;
    } TINTS[] = {
        {"forest", {0.6f, 0.9f, 0.7f, LowGroundRule::DARKEN_RED_GREEN}},
        {"winter", {0.7f, 0.7f, 0.95f, LowGroundRule::DARKEN_RED_GREEN}},
        {"desert", {0.95f, 0.7f, 0.5f, LowGroundRule::DARKEN_RED_GREEN}},
        {"fall", {0.95f, 0.7f, 0.5f, LowGroundRule::DARKEN_RED_GREEN}},
        {"marsh", {0.95f, 0.7f, 0.5f, LowGroundRule::DARKEN_RED_GREEN}},
        {"moon", {0.8f, 0.9f, 0.95f, LowGroundRule::NONE}},
        {"alien", {0.95f, 0.5f, 0.9f, LowGroundRule::DARKEN_RED_BLUE}},
        {"lava", {0.95f, 0.5f, 0.0f, LowGroundRule::GLOWING}},
    };
    // strcmp compares names exactly and with case. Any other name, or null, gets the grey 0.8 tint
    // with DARKEN_RED_GREEN. "fall" and "marsh" share the values of "desert".
    if (name)
        for (const auto& entry : TINTS)
            if (strcmp(entry.name, name) == 0) return entry.tint;
    return {0.8f, 0.8f, 0.8f, LowGroundRule::DARKEN_RED_GREEN};
}

// ---- Selecting an environment onto the terrain

void Terrain::SetGroundTextures(const char* name, int slot)
{
    if (!name) return;
    // Slots 0 to 2 stand as given, and any other value, whether -1, 3 or 7, goes to slot 3.
    int index = slot >= 0 && slot <= 2 ? slot : 3;
    // Only a texture the drawing could load goes into the slot.
    if (!TheTerrainHooks || !TheTerrainHooks->TakeGroundTexture(*this, name, index)) return;
    CopyText(GroundTextureSlots[index], sizeof GroundTextureSlots[index], name);
    for (auto& chunk : chunks) {
        IndexedMesh* mesh = chunk->groundMesh.get();
        // Chunks with no ground mesh, no material or no submesh are skipped. Only the first
        // material is written.
        if (!mesh || mesh->materials.empty() || mesh->subMeshes.empty()) continue;
        MeshMaterial& material = mesh->materials[0];
        switch (index) {
        case 0:
            CopyText(material.textureName, sizeof material.textureName, name);
            break;
        case 1:
            CopyText(material.blendTextureName, sizeof material.blendTextureName, name);
            break;
        case 2:
            CopyText(material.specularMapName, sizeof material.specularMapName, name);
            break;
        default:
            // Slot 3 names the same normal map for both the normal and the blend normal.
            CopyText(material.normalMapName, sizeof material.normalMapName, name);
            CopyText(material.blendNormalMapName, sizeof material.blendNormalMapName, name);
            break;
        }
    }
}

Environment* Terrain::SetEnvironment(const char* name)
{
    int index = Environment::FindIndex(name);
    // An unknown name changes nothing: Current, the slots and the meshes all stay as they were.
    if (index < 0) return nullptr;
    Environment& environment = *Environment::Get(index);
    // Current is set before the hook runs, so GetCurrent already returns this environment inside
    // it.
    Current = index;

    if (TheTerrainHooks) TheTerrainHooks->EnvironmentChosen(environment);
    // The slots take the names even before the terrain exists. If SetGroundTextures then refuses
    // one, the slot keeps the environment's name while the meshes keep the old texture.
    CopyText(GroundTextureSlots[0], sizeof GroundTextureSlots[0], environment.texture1);
    CopyText(GroundTextureSlots[1], sizeof GroundTextureSlots[1], environment.texture2);
    CopyText(GroundTextureSlots[2], sizeof GroundTextureSlots[2], environment.texture3);
    CopyText(GroundTextureSlots[3], sizeof GroundTextureSlots[3], environment.normalmap);
    CopyText(TheScene.colourMapName, sizeof TheScene.colourMapName, environment.colormap);
    // Before the terrain is created only the names are recorded; meshes made later read them from
    // the slots.
    if (!created) return &environment;

    SetGroundTextures(environment.texture1, 0);
    SetGroundTextures(environment.texture2, 1);
    SetGroundTextures(environment.texture3, 2);
    SetGroundTextures(environment.normalmap, 3);
    LoadColourMap(environment.colormap, false);
    RebuildMeshes(0, 0, 0);

    char effectName[256];
    // The shader name is prefixed with the shader folder; snprintf cuts the whole path at 255
    // characters.
    snprintf(effectName, sizeof effectName, "Data/shaders/%s", environment.shader);
    for (auto& chunk : chunks) {
        if (IndexedMesh* mesh = chunk->groundMesh.get(); mesh && !mesh->materials.empty() && !mesh->subMeshes.empty())
            CopyText(mesh->materials[0].effectName, sizeof mesh->materials[0].effectName, effectName);
        // The splat mesh takes the environment's splat texture and splat normal map in place of
        // the ground slots.
        if (IndexedMesh* mesh = chunk->splatMesh.get(); mesh && !mesh->materials.empty() && !mesh->subMeshes.empty()) {
            MeshMaterial& material = mesh->materials[0];
            CopyText(material.textureName, sizeof material.textureName, environment.splat_texture);
            CopyText(material.normalMapName, sizeof material.normalMapName, environment.splat_normalmap);
        }
    }
    if (TheTerrainHooks) TheTerrainHooks->GroundDressed(*this, environment);
    return &environment;
}

const char* Terrain::SetRandomEnvironment()
{
    int count = Environment::GetCount();
    if (count <= 0) return nullptr;
    Environment* chosen = Environment::Get(Rand() % count);
    char name[sizeof chosen->name];
    // The name is copied out of the table before SetEnvironment is called with it.
    CopyText(name, sizeof name, chosen->name);
    Environment* selected = SetEnvironment(name);
    // The returned pointer is the table record's name, so it holds only until the next reload
    // overwrites that record.
    return selected ? selected->name : nullptr;
}
