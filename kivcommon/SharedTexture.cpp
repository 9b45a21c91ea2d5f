/*
 * Gives SharedTexture's destructor its body and defines the global gTextureMap.
 */
#include "engine/SharedTexture.h"

SharedTexture::~SharedTexture() {}

TextureMap gTextureMap;
