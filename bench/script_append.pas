unit BenchAppend;

// One-character appends to one string: each grows it where it stands.
interface

uses SysUtils, BenchIO;

procedure Main;

implementation

procedure Main;
var
  s: string;
  i, n: Integer;
begin
  n := BenchSize;
  s := '';
  for i := 1 to n do
    s := s + 'x';
  Report(IntToStr(Length(s)));
end;

end.
