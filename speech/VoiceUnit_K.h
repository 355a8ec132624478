#pragma once
// Speech output: the speech service, the shared words, grid reading and the
// transcript of scripted runs.

#include "speech/grid_reading.h"
#include "speech/speech_service.h"
#include "speech/transcript.h"
#include "speech/words.h"
