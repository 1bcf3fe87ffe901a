"""The one palette and line weight of the game's art (see assets/README.md)."""

# Ink: every outline, one weight.
INK = "#2b1d16"
LINE_UI = 3.0      # pixels on the 1920x1080 interface canvas
LINE_WORLD = 5.8   # in the 100-per-world-unit grid of unit parts (= 3 px at 1080p)
LINE_SCENE = 3.0   # pixels of the 1920x1080 scenery pictures

# Friendly colours: lapis, turquoise, saffron, ivory.
LAPIS, LAPIS_DK, LAPIS_LT = "#1f4584", "#142c58", "#3f6fc0"
TURQ, TURQ_DK, TURQ_LT = "#27a59e", "#16716d", "#79dccf"
SAFFRON, SAFFRON_DK, SAFFRON_LT = "#eaa824", "#b4740f", "#f9d86c"
IVORY, IVORY_DK, IVORY_LT = "#f3e4c0", "#d6bd8c", "#fdf7e6"

# Earth and building colours.
TERRA, TERRA_DK, TERRA_LT = "#c4572f", "#8a381d", "#e6895a"
STONE, STONE_DK, STONE_LT, STONE_DEEP = "#d9c7a1", "#ab976f", "#efe3c7", "#7c6a4e"
WOOD, WOOD_DK, WOOD_LT = "#9a653a", "#684224", "#c58c55"
LEATHER, LEATHER_DK, LEATHER_LT = "#8d5a34", "#5f3a20", "#b47d4c"
GRASS, GRASS_DK, GRASS_LT, GRASS_DEEP = "#86b24a", "#5f8d35", "#b0d266", "#3e6b2a"
DIRT, DIRT_DK, DIRT_LT = "#caa067", "#9c7443", "#e3c38d"

# Enemy colours: crimson, charcoal, bone.
CRIMSON, CRIMSON_DK, CRIMSON_LT = "#a8202b", "#67111a", "#d8474c"
CHAR, CHAR_DK, CHAR_LT = "#3b3339", "#221d23", "#5e525b"
BONE, BONE_DK = "#ddd0b0", "#aa9a78"

# Metals and skin.
STEEL, STEEL_DK, STEEL_LT = "#bac6ce", "#758591", "#eef4f7"
IRON, IRON_DK, IRON_LT = "#5f6d7a", "#39444f", "#97a8b5"
SKIN, SKIN_DK, SKIN_LT = "#e3a878", "#b87b52", "#f3c79c"
HAIR = "#3a2417"

# Sky and light.
SKY_TOP, SKY_LOW = "#6dbad6", "#f6e7bb"
FIRE_CORE, FIRE_MID, FIRE_EDGE = "#fff0a0", "#ffa631", "#e0452a"
WHITE = "#ffffff"
SHADOW = "#2b1d16"   # drop shadows: ink at low opacity

# Chapter looks of the battlefield: desert, autumn, snow and dusk.
SAND, SAND_DK, SAND_LT = "#e2b878", "#b98a4c", "#f3d9a6"
SKY_DESERT_TOP, SKY_DESERT_LOW = "#e9a45a", "#fbe3b2"
AUTUMN, AUTUMN_DK, AUTUMN_LT, AUTUMN_DEEP = "#d98a34", "#a85d22", "#f0b65e", "#7d3f1c"
SKY_AUTUMN_TOP, SKY_AUTUMN_LOW = "#9fb7c9", "#f4dcb4"
SNOW, SNOW_DK, SNOW_LT = "#e6eef2", "#b3c4d0", "#ffffff"
PINE, PINE_DK = "#2f5d50", "#1f4038"
SKY_SNOW_TOP, SKY_SNOW_LOW = "#8fb3cf", "#e9f1f4"
DUSK, DUSK_DK, DUSK_LT, DUSK_DEEP = "#4d6b58", "#34503f", "#6f8f72", "#223527"
SKY_DUSK_TOP, SKY_DUSK_LOW = "#2e2a5c", "#d9785a"
