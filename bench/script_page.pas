unit BenchPage;

// A page of about 200 KB built here, then cut the three usual ways: a copy of the rest after each
// tag, a delete from the front, a walk with S[I].
interface

uses SysUtils, BenchIO;

procedure Main;

implementation

function MakePage: string;
var
  i, j: Integer;
begin
  Result := '';
  for i := 1 to 2000 do
  begin
    Result := Result + '<div class="item"><a href="http://pictures.example.com/' + IntToStr(i) + '.jpg">';
    for j := 1 to 40 do
      Result := Result + Chr(97 + (i * 7 + j * 3) mod 26);
    Result := Result + '</a></div>' + #13#10;
  end;
end;

// Sum of the lengths of the addresses, taking a copy of what follows each tag.
function CutByCopy(s: string): Integer;
var
  p, q: Integer;
begin
  Result := 0;
  p := Pos('href="', s);
  while p > 0 do
  begin
    s := Copy(s, p + 6, MaxInt);
    q := Pos('"', s);
    Result := Result + q - 1;
    s := Copy(s, q + 1, MaxInt);
    p := Pos('href="', s);
  end;
end;

function CutByDelete(s: string): Integer;
var
  p, q: Integer;
  url: string;
begin
  Result := 0;
  p := Pos('href="', s);
  while p > 0 do
  begin
    Delete(s, 1, p + 5);
    q := Pos('"', s);
    url := Copy(s, 1, q - 1);
    Delete(s, 1, q);
    Result := Result + Length(url);
    p := Pos('href="', s);
  end;
end;

// Tags and the letters inside them, one character at a time.
function Walk(const s: string; var inside: Integer): Integer;
var
  i, tags: Integer;
  inTag: Boolean;
begin
  tags := 0;
  inside := 0;
  inTag := False;
  for i := 1 to Length(s) do
  begin
    if s[i] = '<' then
    begin
      inTag := True;
      tags := tags + 1;
    end
    else if s[i] = '>' then
      inTag := False
    else if inTag then
      inside := inside + 1;
  end;
  Result := tags;
end;

procedure Main;
var
  page: string;
  tags, inside: Integer;
begin
  page := MakePage;
  tags := Walk(page, inside);
  Report(IntToStr(Length(page)) + ' ' + IntToStr(CutByCopy(page)) + ' ' + IntToStr(CutByDelete(page)) + ' ' +
    IntToStr(tags) + ' ' + IntToStr(inside));
end;

end.
