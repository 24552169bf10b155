#pragma once
// The player's answers for the view (ViewHooks): the game's camera, moved where the level asks
// and read back for a save, and the picture the hand looks at through it. Installed with the
// player's other answers (interface/PlayerAnswers.cpp).
class ViewHooks;

ViewHooks& PlayerViewAnswers();
