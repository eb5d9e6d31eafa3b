TAKE not_there.tsx
QUIT
