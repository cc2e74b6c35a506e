// The system atlas of the demo: until the first-boot scene mounts archives and reads "/systex.txa"
// from them, it comes from the folder of the built assets (the setting "asset-dir").
// GL thread only.
#pragma once

namespace rinto {

// Loads "systex.txa" of the asset folder into g_sysTex unless an atlas is already there. False
// with a log line when the file is missing or holds no sprite; g_sysTex then stays as it was.
bool LoadSystemAtlasFromAssetDir();

}  // namespace rinto
